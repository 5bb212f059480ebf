/*
 * Fills a classic dialog resource from text statements. ReadTextStatements hands a verb and its
 * words to DialogDescription::Statement, which picks a handler; a handler that returns false
 * refuses the statement. The order of statements carries the structure: pointers to the dialog,
 * branch, item, exchange and note described last decide where a new element is attached, so a
 * parent has to come before its children. A separate pointer to the element identified last
 * decides what set, style and rule change. Child lists hold the ids returned by the resource's New
 * calls, while parent links hold the unique ids counted here.
 */
#include "velmora-dlg/DialogText.h"

#include <cstdint>
#include <sstream>

#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/rules/Rule.h"

namespace {

// The rest of the line without the spaces around it.
std::string Rest(std::istringstream& in)
{
    // Stays empty when nothing but spaces is left, which callers use to refuse a missing name.
    // Spaces inside the text are kept, and a trailing '\r' is cut so that lines ending in "\r\n"
    // read the same.
    std::string rest;
    std::getline(in >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

// One word and nothing after it.
bool OneWord(std::istringstream& in, std::string& word)
{
    std::string extra;
    // The second read has to fail: a further word on the line makes the statement malformed.
    return (in >> word) && !(in >> extra);
}

bool Integer(std::istringstream& in, int& out)
{
    std::string word;
    return OneWord(in, word) && text_numbers::ParseInteger(word, out);
}

bool Unsigned(std::istringstream& in, uint32_t& out)
{
    std::string word;
    return OneWord(in, word) && text_numbers::ParseInteger(word, out);
}

bool Boolean(std::istringstream& in, bool& out)
{
    std::string word;
    // Words such as "true" or "yes" are refused, and out is left as it was.
    if (!OneWord(in, word) || (word != "0" && word != "1"))
        return false;
    out = word == "1";
    return true;
}

// A playback mode by its name or number.
bool PlaybackMode(std::istringstream& in, DialogItem::EnumPlaybackMode& out)
{
    // The position in this table is the value stored, so "shuffle_repeat_all" and "3" both give 3.
    // The order must therefore follow the modes' numbers, and a new name also needs the loop bound
    // and the upper limit below raised.
    static constexpr const char* kNames[] = {"sequential_looping",
                                             "sequential_repeat_final",
                                             "sequential_die_off",
                                             "shuffle_repeat_all",
                                             "shuffle_repeat_final",
                                             "shuffle_die_off",
                                             "first_then_shuffle_repeat_remaining"};
    std::string word;
    if (!OneWord(in, word))
        return false;
    for (int i = 0; i < 7; ++i) {
        if (word == kNames[i]) {
            out.mVal = i;
            return true;
        }
    }
    int value = 0;
    // The number form is held to the same seven modes, 0 to 6.
    if (!text_numbers::ParseInteger(word, value) || value < 0 || value > 6)
        return false;
    out.mVal = value;
    return true;
}

// A language-resource id and nothing after it.
bool LanguageId(std::istringstream& in, int& id)
{
    std::string word, extra;
    // Zero is accepted here; negative ids are not.
    return (in >> word) && !(in >> extra) && text_numbers::ParseInteger(word, id) && id >= 0;
}

// Holds the place reached in the description while the statements come in. Opening an element at
// one level clears the pointers of the levels below it, so a child cannot land under a parent from
// an earlier part of the text. The resource is only referenced and must outlive this object.
class DialogDescription {
public:
    explicit DialogDescription(DialogResource& resource) : mResource(resource) {}

    bool Statement(const std::string& verb, std::istringstream& in)
    {
        // The verbs down to "text" read the stream themselves, so they must be tested before Rest
        // below consumes the line as a single name.
        if (verb == "set")
            return Set(in);
        if (verb == "resource")
            return SetResource(in);
        if (verb == "style")
            return AddStyle(in);
        if (verb == "rule")
            return AddRule(in);
        // An exchange has no name, so anything after the verb is refused.
        if (verb == "exchange")
            return Rest(in).empty() && AddExchange();
        if (verb == "line")
            return AddLine(in);
        if (verb == "entry")
            return AddEntry(in);
        if (verb == "text")
            return AddText(in);
        const std::string name = Rest(in);
        if (name.empty())
            return false;
        if (verb == "dialog")
            return AddDialog(name);
        if (verb == "branch")
            return AddBranch(name);
        // AddItem reads the branch's unique id and the list is a member of the branch, so these
        // three verbs need mpBranch. Without one they fall through to the final false.
        if (verb == "item" && mpBranch)
            return AddItem(name, mpBranch->mItems);
        if (verb == "enter" && mpBranch)
            return AddItem(name, mpBranch->mEnterItems);
        if (verb == "exit" && mpBranch)
            return AddItem(name, mpBranch->mExitItems);
        if (verb == "solo")
            return AddSolo(name);
        if (verb == "note")
            return AddNote(name);
        return false;
    }

private:
    template <class T>
    void Identify(T& element)
    {
        // One counter serves the elements of all kinds, raised before use: a dialog, its branch
        // and an item in it get 1, 2 and 3. Making the element mpLast as well is what lets a
        // following set, style or rule find it.
        element.mUID = ++mLastUID;
        mpLast = &element;
    }

    // MEMBER VALUE: a member of the element described last, by its stored
    // name; the value the rest of the line.
    bool Set(std::istringstream& in)
    {
        std::string member;
        // There is nothing to set before the first element is described.
        if (!mpLast || !(in >> member))
            return false;
        // SetBase returns false both for a member it does not know and for a bad value. In the
        // second case the switch below does not know the member either, so the statement is still
        // refused.
        if (SetBase(*mpLast, member, in))
            return true;
        // The element's own type tag picks the cast. Kinds without a case here, such as lines,
        // take the common members only.
        switch (mpLast->mDialogElemType) {
        case DialogBase::eBranch: return SetBranch(static_cast<DialogBranch&>(*mpLast), member, in);
        case DialogBase::eItem: return SetItem(static_cast<DialogItem&>(*mpLast), member, in);
        case DialogBase::eExchange: return SetExchange(static_cast<DialogExchange&>(*mpLast), member, in);
        default: return false;
        }
    }

    static bool SetBase(DialogBase& element, const std::string& member, std::istringstream& in)
    {
        if (member == "mDescriptiveName")
            return Named(in, element.mDescriptiveName);
        if (member == "mDependentVisBranch")
            return Named(in, element.mDependentVisBranch);
        if (member == "mhBackgroundChore")
            return Handled(in, element.mhBackgroundChore);
        if (member == "mTaskID")
            return Unsigned(in, element.mTaskID);
        if (member == "mFlags") {
            // The rule's bit follows the rule statement.
            uint32_t flags = 0;
            if (!Unsigned(in, flags))
                return false;
            // The given bits replace the old ones except for eHasRule, which keeps its state on
            // the element. A number with that bit set does not turn it on, and one without it does
            // not turn it off.
            element.mFlags.mFlags =
                (flags & ~uint32_t(DialogBase::eHasRule)) | (element.mFlags.mFlags & DialogBase::eHasRule);
            return true;
        }
        return false;
    }

    static bool SetBranch(DialogBranch& branch, const std::string& member, std::istringstream& in)
    {
        if (member == "mEnterScript")
            return Named(in, branch.mEnterScript);
        if (member == "mExitScript")
            return Named(in, branch.mExitScript);
        if (member == "mPersistBGChore")
            return Boolean(in, branch.mPersistBGChore);
        // The older single enter and exit items, as older files hold them.
        if (member == "mEnterItemID")
            return Integer(in, branch.mEnterItemID);
        if (member == "mExitItemID")
            return Integer(in, branch.mExitItemID);
        return false;
    }

    static bool SetItem(DialogItem& item, const std::string& member, std::istringstream& in)
    {
        if (member == "mDispTextProxy")
            return LanguageId(in, item.mDispTextProxy.mLangID);
        if (member == "mPlaybackMode")
            return PlaybackMode(in, item.mPlaybackMode);
        if (member == "mEnterScript")
            return Named(in, item.mEnterScript);
        if (member == "mExitScript")
            return Named(in, item.mExitScript);
        if (member == "mExitTrigger")
            return Integer(in, item.mExitTrigger);
        if (member == "mBranchLink")
            return Named(in, item.mBranchLink);
        if (member == "mbSpoken")
            return Boolean(in, item.mbSpoken);
        if (member == "mbFallbackModeOn")
            return Boolean(in, item.mbFallbackModeOn);
        if (member == "mFallbackInput")
            return Integer(in, item.mFallbackInput);
        if (member == "mbResetCurExchangeOnBranchReEntry")
            return Boolean(in, item.mbResetCurExchangeOnBranchReEntry);
        if (member == "mbAllowAutoActing")
            return Boolean(in, item.mbAllowAutoActing);
        if (member == "mbCutscene")
            return Boolean(in, item.mbCutscene);
        if (member == "mhTexture")
            return Handled(in, item.mhTexture);
        if (member == "mUserData") {
            String text;
            // The member is a Symbol, so the text goes through a String first; it may contain
            // spaces.
            if (!Named(in, text))
                return false;
            item.mUserData = Symbol(text);
            return true;
        }
        return false;
    }

    static bool SetExchange(DialogExchange& exchange, const std::string& member, std::istringstream& in)
    {
        if (member == "mDispTextProxy")
            return LanguageId(in, exchange.mDispTextProxy.mLangID);
        if (member == "mBranchLink")
            return Named(in, exchange.mBranchLink);
        if (member == "mEnterScript")
            return Named(in, exchange.mEnterScript);
        if (member == "mExitScript")
            return Named(in, exchange.mExitScript);
        if (member == "mExitTrigger")
            return Integer(in, exchange.mExitTrigger);
        if (member == "mhChore")
            return Handled(in, exchange.mhChore);
        if (member == "mhTexture")
            return Handled(in, exchange.mhTexture);
        return false;
    }

    // Takes the whole rest of the line, spaces included. An empty value is refused, so a member
    // cannot be blanked this way.
    static bool Named(std::istringstream& in, String& out)
    {
        const std::string rest = Rest(in);
        if (rest.empty())
            return false;
        out = rest.c_str();
        return true;
    }

    // Unlike Named, this takes a single word, so a resource name containing a space is refused.
    template <class T>
    static bool Handled(std::istringstream& in, Handle<T>& out)
    {
        std::string name;
        if (!OneWord(in, name))
            return false;
        out = Handle<T>(String(name.c_str()));
        return true;
    }

    // MEMBER VALUE of the resource itself.
    bool SetResource(std::istringstream& in)
    {
        // Needs no element described before it and leaves mpLast alone, so it may stand anywhere
        // in the text, even between an element and its set statements.
        std::string member;
        if (!(in >> member))
            return false;
        if (member == "mProjectID")
            return Integer(in, mResource.mProjectID);
        if (member == "mResourcePath")
            return Named(in, mResource.mResourcePath);
        if (member == "mTaskID")
            return Unsigned(in, mResource.mTaskID);
        if (member == "miNextChoreID")
            return Integer(in, mResource.miNextChoreID);
        return false;
    }

    // GUIDE [CLASS [GROUP [OVERRIDDEN [USED...]]]]: a style-guide reference
    // of the element described last, the ids stored as given.
    bool AddStyle(std::istringstream& in)
    {
        // The trailing parts are optional from the right: "style GUIDE 12 3 1 0 1" gives class 12,
        // group 3, overridden true and the used flags false, true, while "style GUIDE" leaves the
        // reference's defaults.
        std::string guide;
        if (!mpLast || !(in >> guide))
            return false;
        StyleGuideRef reference;
        reference.mhStyleGuide = Handle<StyleGuide>(String(guide.c_str()));
        std::string word;
        int* ids[] = {&reference.mPaletteClassUID, &reference.mPaletteClassGroupUID};
        for (int* id : ids) {
            // Once a read fails the stream stays failed, so the read after this loop fails as well
            // and the flags are skipped.
            if (!(in >> word))
                break;
            if (!text_numbers::ParseInteger(word, *id))
                return false;
        }
        if (in >> word) {
            if (word != "0" && word != "1")
                return false;
            reference.mOverridden = word == "1";
            while (in >> word) {
                if (word != "0" && word != "1")
                    return false;
                reference.mPalettesUsed.Add(word == "1");
            }
        }
        // The reference is added only after all words were accepted, so a refused statement
        // changes nothing on the element. The flag is set together with the list.
        mpLast->AddStyleGuides().Add(reference);
        mpLast->mbHasStyleGuides = true;
        return true;
    }

    // NAME: the element described last gets a visibility rule whose
    // conditions hold an item of that name.
    bool AddRule(std::istringstream& in)
    {
        const std::string name = Rest(in);
        // The name is the rest of the line and may contain spaces, but must not be empty.
        if (!mpLast || name.empty())
            return false;
        mpLast->GetRule()->mConditions.GetItem(String(name.c_str()), true);
        return true;
    }

    // NewDialog returns the id for the resource's list and hands out the object through the
    // pointer. The member kept here is a raw pointer that outlives the local Ptr, so it relies on
    // the resource holding the object; the other Add methods work the same way.
    bool AddDialog(const std::string& name)
    {
        Ptr<DialogDialog> dialog;
        mResource.mDialogs.Add(mResource.NewDialog(&dialog));
        dialog->mName = name.c_str();
        Identify(*dialog);
        mpDialog = dialog.get();
        mpBranch = nullptr;
        // Cleared so that an item or exchange needs a new branch or item first and is not attached
        // to the previous dialog.
        mpItem = nullptr;
        mpExchange = nullptr;
        return true;
    }

    bool AddBranch(const std::string& name)
    {
        if (!mpDialog)
            return false;
        Ptr<DialogBranch> branch;
        mpDialog->mBranches.Add(mResource.NewBranch(Ptr<DialogBranch>(), &branch));
        branch->mName = name.c_str();
        Identify(*branch);
        // The parent link takes the dialog's mUID, whereas the dialog's list received the id
        // returned by NewBranch. These are two numberings and must not be mixed.
        branch->mParentUID = mpDialog->mUID;
        mpBranch = branch.get();
        mpItem = nullptr;
        mpExchange = nullptr;
        return true;
    }

    // The caller picks the list, and nothing else differs between normal, enter and exit items.
    // All three become mpItem, so exchanges can follow any of them.
    bool AddItem(const std::string& name, DArray<int>& list)
    {
        Ptr<DialogItem> item;
        list.Add(mResource.NewItem(Ptr<DialogItem>(), &item));
        item->mName = name.c_str();
        Identify(*item);
        item->mParentUID = mpBranch->mUID;
        mpItem = item.get();
        mpExchange = nullptr;
        return true;
    }

    // A solo item gets no parent id. Clearing mpBranch means a later item, enter or exit needs a
    // new branch, while mpDialog is kept, so that branch can still join the last dialog.
    bool AddSolo(const std::string& name)
    {
        Ptr<DialogItem> item;
        mResource.mSoloItems.Add(mResource.NewSoloItem(&item, String(name.c_str())));
        Identify(*item);
        mpItem = item.get();
        mpBranch = nullptr;
        mpExchange = nullptr;
        return true;
    }

    bool AddExchange()
    {
        if (!mpItem)
            return false;
        Ptr<DialogExchange> exchange;
        mpItem->mExchanges.Add(mResource.NewExchange(Ptr<DialogExchange>(), &exchange));
        Identify(*exchange);
        exchange->mParentUID = mpItem->mUID;
        mpExchange = exchange.get();
        // Cleared so that an entry before this exchange's first note is refused instead of going
        // to a note of the previous exchange.
        mpNote = nullptr;
        return true;
    }

    bool AddLine(std::istringstream& in)
    {
        int languageId = 0;
        // Checked before NewLine, so a refused statement leaves no line behind in the resource.
        if (!mpExchange || !LanguageId(in, languageId))
            return false;
        Ptr<DialogLine> line;
        const int id = mResource.NewLine(&line);
        line->mLangResProxy.mLangID = languageId;
        // The line now is the element described last. Members of the exchange, such as mhChore,
        // must therefore be set before its first line, as afterwards the set statement would
        // address the line.
        Identify(*line);
        line->mParentUID = mpExchange->mUID;
        // Lines and notes share this list, tagged by kind, which is how their order within the
        // exchange is kept.
        mpExchange->mElems.Add(DialogExchange::ExchangeElem{id, DialogExchange::ExchangeElem::eLine});
        return true;
    }

    // A note is not identified: it uses up no unique id, and set, style and rule keep addressing
    // the element before it. Its id comes from the exchange's own notes.
    bool AddNote(const std::string& name)
    {
        if (!mpExchange)
            return false;
        Ptr<Note> note;
        const int id = mpExchange->mNotes.AddNote(&note);
        note->mName = name.c_str();
        mpExchange->mElems.Add(DialogExchange::ExchangeElem{id, DialogExchange::ExchangeElem::eNote});
        mpNote = note.get();
        return true;
    }

    // AUTHOR SECONDS CATEGORY TEXT, stamped at that time so that a
    // description always writes the same bytes.
    bool AddEntry(std::istringstream& in)
    {
        std::string author, seconds, category;
        // The three leading fields are single words, so an author's name cannot contain a space;
        // the text after them can.
        if (!mpNote || !(in >> author >> seconds >> category))
            return false;
        const std::string text = Rest(in);
        int64_t time = 0;
        // Tested before the entry is built, so a bad time or a missing text does not use up one of
        // the note's entry ids.
        if (text.empty() || !text_numbers::ParseInteger(seconds, time) || time < 0)
            return false;
        Note::Entry entry;
        entry.miUniqueID = mpNote->NextUniqueID(true);
        entry.mAuthor = author.c_str();
        entry.mStamp.SetFromTime(time);
        entry.mCategory = category == "-" ? String() : String(category.c_str());
        entry.mText = text.c_str();
        mpNote->AddEntryCopy(entry);
        return true;
    }

    // The name is a single word here, since the number follows it. The pointers to branch, item
    // and exchange stay as they are, so the structure can go on after a free text, but mpLast
    // moves to the text.
    bool AddText(std::istringstream& in)
    {
        std::string name;
        int languageId = 0;
        if (!(in >> name) || !LanguageId(in, languageId))
            return false;
        Ptr<DialogText> text;
        mResource.mTexts.Add(mResource.NewText(&text, String(name.c_str())));
        text->mLangResProxy.mLangID = languageId;
        Identify(*text);
        return true;
    }

    DialogResource& mResource;
    // The last unique id given out; 0 until the first element.
    uint32_t mLastUID = 0;
    // The target of set, style and rule. It can be a line or a free text, which none of the
    // pointers below track.
    DialogBase* mpLast = nullptr;
    DialogDialog* mpDialog = nullptr;
    DialogBranch* mpBranch = nullptr;
    DialogItem* mpItem = nullptr;
    DialogExchange* mpExchange = nullptr;
    Note* mpNote = nullptr;
};

} // namespace

bool BuildDialogResourceFromText(const std::string& text, DialogResource& resource, std::string& error)
{
    // Made anew for the call, so ids start at 1 and no place from an earlier text is carried over.
    // The lambda refers to it, which works because the reading ends before this function returns.
    DialogDescription description(resource);
    return ReadTextStatements(
        text, [&](const std::string& verb, std::istringstream& words) { return description.Statement(verb, words); },
        error);
}
