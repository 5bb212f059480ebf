// Queries over a classic dialog resource, outside any run: its names, free
// texts, solo items, exchanges and the chores they lack, and the background
// chores of its dialogs and branches. A resource that does not load answers
// the default; nothing here prints.

#include <charconv>

#include "animation/chores/Chore.h"
#include "containers/Set.h"
#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/notes/NoteCollection.h"
#include "localization/names/TextOptions.h"
#include "lua.h"
#include "meta/MetaOperationRequests.h"
#include "script/values/HandleFromLuaArg.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/dialog/DialogFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Lets scripts read a classic dialog resource and set its background chores. The entry points copy
// their arguments out of a ScriptFunctionFrame, clear it, and only then resolve the resource
// handle and push an answer, because after the clear the argument indices no longer name anything.
// Solo item queries share SoloItemArgument and exchange queries share FindExchange, so a resource
// that fails to load and an unknown name or id end in the same null. The text lists are built by
// Append on a table kept on top of the stack, with one running count as the key.
void PushText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.size());
}

// Appends the text at key n + 1 of the table on top.
void Append(lua_State* L, const String& text, int& count)
{
    // The push moves the table to index -2, and lua_rawseti pops the text again, so the table is
    // back on top for the next call. The count is raised before use: starting from 0, the first
    // text goes to key 1.
    PushText(L, text);
    lua_rawseti(L, -2, ++count);
}

// Nil stands both for a handle without an object and for one that PushHandleToLua refuses. The
// fallback counts on a refused push leaving nothing on the stack.
void PushLoadableHandle(lua_State* L, const HandleBase& handle)
{
    if (!handle.HasObject() || !PushHandleToLua(L, handle))
        lua_pushnil(L);
}

// The element of that own id when it is an exchange.
DialogExchange* FindExchange(const DialogResource* resource, int ownId)
{
    // The cast turns a negative id from a script into a large unsigned one, -1 into 4294967295,
    // and the lookup runs with that.
    DialogBase* element = resource ? resource->FindElementByOwnID(static_cast<uint32_t>(ownId)) : nullptr;
    // static_cast checks nothing at run time, so the type tag has to be tested first; the id of
    // another kind of element gives null.
    return element && element->mDialogElemType == DialogBase::eExchange ? static_cast<DialogExchange*>(element)
                                                                        : nullptr;
}

String Decimal(int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room. std::to_chars writes no terminator, which is why the length comes from the end
    // pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    return String(digits, size_t(end - digits));
}

// One line for every exchange of the item whose chore is missing (or does
// not load), numbered from 1; `prefix` names the item.
void ReportMissingChores(const DialogItem& item, const String& prefix, DCArray<String>& lines)
{
    for (int i = 0; i < item.GetNumExchanges(); ++i) {
        const Ptr<DialogExchange> exchange = item.GetExchange(i);
        // A null exchange falls through and is reported like one without a chore. With three
        // exchanges of which only the second lacks its chore, the one line added ends in number 2.
        if (exchange && exchange->mhChore.HasObject())
            continue;
        String line = prefix;
        line += "\t EXCHANGE NUMBER: ";
        line += Decimal(i + 1);
        lines.Add(line);
    }
}

// The solo item named by argument 2 in the resource at argument 1 (none when
// the resource does not load); the frame's arguments are cleared.
Ptr<DialogItem> SoloItemArgument(lua_State* L, ScriptFunctionFrame& frame, bool onlyVisible)
{
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const String name = frame.Text(2);
    frame.Clear();
    const DialogResource* loaded = resource.GetObject();
    return loaded ? loaded->FindSoloItem(name, onlyVisible) : Ptr<DialogItem>();
}

} // namespace

// Returns one flat array of names, or nil when the resource does not load. An empty kind lists
// dialogs, solo items and texts in that order under one count: 2 dialogs, 1 solo item and 3 texts
// fill keys 1-2, 3 and 4-6. A kind that matches none of the three words gives an empty table.
int DialogGetAllNames(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    // The kind is read only when exactly two arguments are given; with three it is ignored and all
    // names are listed.
    const String kind = frame.ArgCount() == 2 ? frame.Text(2) : String();
    frame.Clear();
    const DialogResource* loaded = resource.GetObject();
    if (!loaded) {
        lua_pushnil(L);
        return frame.Return();
    }
    const bool all = kind.empty();
    lua_newtable(L);
    int count = 0;
    if (all || kind.IsEqualNoCase("interactive")) {
        // Null elements are skipped without raising the count, so the array has no holes.
        for (int i = 0; i < loaded->mDialogs.GetSize(); ++i)
            if (const Ptr<DialogDialog> dialog = loaded->GetDialogAt(i))
                Append(L, dialog->mName, count);
    }
    if (all || kind.IsEqualNoCase("solo")) {
        for (int i = 0; i < loaded->mSoloItems.GetSize(); ++i)
            if (const Ptr<DialogItem> item = loaded->GetSoloItemAt(i))
                Append(L, item->mName, count);
    }
    if (all || kind.IsEqualNoCase("text")) {
        for (int i = 0; i < loaded->mTexts.GetSize(); ++i)
            if (const Ptr<DialogText> text = loaded->GetTextAt(i))
                Append(L, text->mName, count);
    }
    return frame.Return();
}

int DialogGetText(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const String name = frame.Text(2);
    frame.Clear();
    const DialogResource* loaded = resource.GetObject();
    const Ptr<DialogText> element = loaded ? loaded->FindText(name) : Ptr<DialogText>();
    // A resource or text that is not found gives the empty string, not nil, so a script cannot
    // tell it from a text that is empty.
    String text = element ? element->GetLanguageResourceProxy()->GetText(true) : String();
    // Has to come before the push: Lua copies the bytes, so a later change to the string would not
    // reach the script.
    ApplyDirectorsCommentsOption(text);
    PushText(L, text);
    return frame.Return();
}

int DialogGetSoloItemUserdata(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // Asks for visible items only, while the exchange count and the notes pass false; a name can
    // therefore answer nil here and still have a count there.
    const Ptr<DialogItem> item = SoloItemArgument(L, frame, true);
    if (item)
        PushSymbolToLua(L, item->mUserData);
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogGetSoloItemNumExchanges(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<DialogItem> item = SoloItemArgument(L, frame, false);
    if (item)
        lua_pushinteger(L, item->GetNumExchanges());
    else
        lua_pushnil(L);
    return frame.Return();
}

// Returns a flat array of category and text pairs, one for each note entry. An unknown item
// returns no value at all, while an item without notes returns an empty table.
int DialogGetSoloItemNotes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<DialogItem> item = SoloItemArgument(L, frame, false);
    if (!item)
        return frame.Return();
    // An item's notes are its exchanges', which it holds by id: the walk goes
    // down into them.
    CollectTypedInfo request(GetMetaClassDescription<NoteCollection>());
    request.mFlags |= dialog_collect::kIntoChildren;
    dialog_collect::CollectIn(item.get(), &request);
    lua_newtable(L);
    int count = 0;
    // The result list may be null, which counts as nothing collected.
    const uint32_t collected = request.mResults ? request.mResults->mSize : 0;
    for (uint32_t c = 0; c < collected; ++c) {
        // The cast relies on the request having been made with NoteCollection's class description;
        // asking for another type above means changing it here too.
        const auto* notes = static_cast<const NoteCollection*>(request.mResults->mpItems[c]);
        Set<int> ids;
        notes->GetNoteIds(ids, true);
        for (int id : ids) {
            const Ptr<Note> note = notes->GetNote(id);
            if (!note)
                continue;
            // Entries are numbered across all notes and collections: a note with two entries
            // followed by one with a single entry fills keys 1 to 3, and nothing marks where a
            // note ends.
            for (const Ptr<Note::Entry>& entry : note->mEntries) {
                if (!entry)
                    continue;
                // The result table stays on the stack while the entry table and then its text go
                // above it.
                lua_checkstack(L, 3);
                lua_newtable(L);
                PushText(L, entry->mCategory);
                lua_setfield(L, -2, "category");
                PushText(L, entry->mText);
                lua_setfield(L, -2, "text");
                // Pops the entry table into the result, so the stack is back at its former height
                // before the next entry.
                lua_rawseti(L, -2, ++count);
            }
        }
    }
    return frame.Return();
}

int DialogExchangeGetNumLines(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const int ownId = frame.Int(2);
    frame.Clear();
    const DialogExchange* exchange = FindExchange(resource.GetObject(), ownId);
    // Nil means that the id names no exchange; an exchange without lines answers 0.
    if (exchange)
        lua_pushinteger(L, exchange->GetNumLines());
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogExchangeGetChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const int ownId = frame.Int(2);
    frame.Clear();
    const DialogExchange* exchange = FindExchange(resource.GetObject(), ownId);
    // A missing exchange becomes an empty handle, so nil covers both an unknown id and a chore
    // that is absent or does not load.
    PushLoadableHandle(L, exchange ? exchange->mhChore : Handle<Chore>());
    return frame.Return();
}

// Walks each dialog's branches, with their enter, ordinary and exit items, then the solo items,
// and returns one text per exchange without a usable chore. An empty table means none is missing;
// no value at all means the resource did not load. An item listed in two branches is reported
// under both.
int DialogGetMissingChores(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    frame.Clear();
    const DialogResource* loaded = resource.GetObject();
    if (!loaded)
        return frame.Return();
    const String file = "FILE: " + loaded->GetResourceName();
    DCArray<String> lines;
    for (int d = 0; d < loaded->mDialogs.GetSize(); ++d) {
        const Ptr<DialogDialog> dialog = loaded->GetDialogAt(d);
        if (!dialog)
            continue;
        for (int b = 0; b < dialog->GetNumBranches(); ++b) {
            const Ptr<DialogBranch> branch = dialog->GetBranch(b);
            if (!branch)
                continue;
            // Built once per branch and extended per item, giving for example "FILE: a.dlg",
            // "DIALOG: Intro", "BRANCH: Start", "ITEM: Greet" and "EXCHANGE NUMBER: 2" on one
            // line, separated by tabs.
            const String where = file + "\t DIALOG: " + dialog->mName + "\t BRANCH: " + branch->mName;
            // Holds pointers to the branch's own id lists, not copies, so the branch must stay
            // alive through the loop below.
            const std::pair<const DArray<int>*, const char*> groups[] = {{&branch->mEnterItems, "\t ENTER ITEM: "},
                                                                         {&branch->mItems, "\t ITEM: "},
                                                                         {&branch->mExitItems, "\t EXIT ITEM: "}};
            for (const auto& [ids, label] : groups) {
                for (int id : *ids) {
                    // An id that resolves to no item is passed over without a line.
                    if (const DialogItem* item = loaded->GetItem(id))
                        ReportMissingChores(*item, where + label + item->mName, lines);
                }
            }
        }
    }
    for (int s = 0; s < loaded->mSoloItems.GetSize(); ++s) {
        if (const Ptr<DialogItem> item = loaded->GetSoloItemAt(s))
            ReportMissingChores(*item, file + "\t SOLO ITEM: " + item->mName, lines);
    }
    lua_newtable(L);
    int count = 0;
    for (const String& line : lines)
        Append(L, line, count);
    return frame.Return();
}

int DialogSetDialogBackgroundChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const String dialogName = frame.Text(2);
    const Handle<Chore> chore = GetHandleFromLuaArg<Chore>(L, 3);
    frame.Clear();
    // A chore that is absent or does not load leaves the present one in place, so this call cannot
    // be used to remove a background chore.
    if (!chore.HasObject())
        return frame.Return();
    const DialogResource* loaded = resource.GetObject();
    // An unknown dialog or resource changes nothing, and since no value is returned the script is
    // not told.
    if (const Ptr<DialogDialog> dialog = loaded ? loaded->FindDialog(dialogName) : Ptr<DialogDialog>())
        dialog->mhBackgroundChore = chore;
    return frame.Return();
}

int DialogSetBranchBackgroundChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const String dialogName = frame.Text(2);
    const String branchName = frame.Text(3);
    const Handle<Chore> chore = GetHandleFromLuaArg<Chore>(L, 4);
    frame.Clear();
    if (!chore.HasObject())
        return frame.Return();
    const DialogResource* loaded = resource.GetObject();
    const Ptr<DialogDialog> dialog = loaded ? loaded->FindDialog(dialogName) : Ptr<DialogDialog>();
    // The branch is looked up inside the named dialog only, so equal branch names in other dialogs
    // are not touched.
    if (const Ptr<DialogBranch> branch = dialog ? dialog->FindBranch(branchName) : Ptr<DialogBranch>())
        branch->mhBackgroundChore = chore;
    return frame.Return();
}
