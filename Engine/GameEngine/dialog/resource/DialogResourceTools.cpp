/*
 * Gives a dialog resource its editing, language, export and style operations on top of the tables
 * and top-level lists. A new or pasted element first gets its name chosen, is then created or
 * copied into its table, and its id is added to the list. Language work either asks the elements
 * of the six tables in turn or gathers their proxies through the collect-typed walk and changes
 * them in place. The line export and the style updates start from the top-level lists instead.
 * Scans over all files repeat the work of one resource for each file that loads.
 */
#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/system/DialogToolSettings.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "shell/seams/LocalizationSeam.h"

// The resource's editing, language and style tools.

namespace {

constexpr const char* kDialogExtension = "dlg";
// The resource's line export numbers its lines to this width.
constexpr int kExportNumberWidth = 6;

// Resolves a list of ids through the getter of their kind. An id without an element is left out,
// so the result holds no null Ptr.
template <class T>
DCArray<Ptr<T>> Listed(const DArray<int>& ids, Ptr<T> (DialogResource::*get)(int) const, const DialogResource& owner)
{
    DCArray<Ptr<T>> out;
    for (int id : ids) {
        if (Ptr<T> element = (owner.*get)(id))
            out.Add(element);
    }
    return out;
}

// The name, or while `taken` says so, the name followed by 1, 2, ...
template <class Taken>
String FreeName(const String& name, Taken&& taken)
{
    String candidate = name;
    // The number follows the original name, not the last try: with "intro" and "intro1" taken the
    // result is "intro2". A name that ends in a digit gets no special care, so a taken "item 1"
    // becomes "item 11".
    for (int n = 1; taken(candidate); ++n)
        candidate = name + String::Format("%d", n);
    return candidate;
}

// Null entries are skipped, which lets visitors take a reference. The walk is over the live table,
// so a visitor must not add or remove elements of that kind.
template <class T, class F>
void ForEach(const Map<int, Ptr<T>>& table, F&& visit)
{
    for (const auto& [id, element] : table) {
        if (element)
            visit(*element);
    }
}

// Every language proxy of the resource's elements, gathered by the
// collect-typed walk in its order.
template <class F>
void ForEachProxy(DialogResource& resource, F&& visit)
{
    // The request names this one type, which is what allows the cast from untyped results below.
    CollectTypedInfo request(GetMetaClassDescription<LanguageResourceProxy>());
    DialogResource::MetaOperation_CollectTyped(&resource, GetMetaClassDescription<DialogResource>(), nullptr, &request);
    if (!request.mResults)
        return;
    for (uint32_t i = 0; i < request.mResults->mSize; ++i)
        visit(*static_cast<LanguageResourceProxy*>(request.mResults->mpItems[i]));
}

// Keeps the order of first appearance: {5, 8} with {8, 3, 3} found becomes {5, 8, 3}, because each
// id is looked up in the list built so far.
void AddOnce(DCArray<int>& ids, const DCArray<int>& found)
{
    for (int id : found) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.Add(id);
    }
}

// Every "dlg" resource of the search path that loads, by file name.
template <class F>
void ForEachResourceFile(F&& visit)
{
    if (!FileSysBase::GetRoot())
        return;
    // Being a set, it gives the files in name order without repeats, whatever order the file
    // system lists them in.
    std::set<String> names;
    FileSysBase::GetRoot()->GetFiles(names, "*.*");
    for (const String& name : names) {
        if (!name.Extension().IsEqualNoCase(kDialogExtension))
            continue;
        const Handle<DialogResource> handle(name);
        if (DialogResource* resource = handle.GetObject())
            visit(name, *resource);
    }
}

} // namespace

int DialogResource::AddDialog(Ptr<DialogDialog>* out)
{
    String name;
    // The first free number is taken: with "dialog 1" and "dialog 3" listed, the new one is
    // "dialog 2".
    MakeUniqueDialogName(Listed(mDialogs, &DialogResource::GetResDialog, *this), "dialog ", name);
    Ptr<DialogDialog> dialog;
    const int id = NewDialog(&dialog);
    dialog->mName = name;
    dialog->AddStartBranch();
    // NewDialog leaves the list alone. Without this entry the dialog would count as unreferenced
    // and be removed at the next save.
    mDialogs.Add(id);
    if (out)
        *out = dialog;
    return id;
}

int DialogResource::AddSoloItem(Ptr<DialogItem>* out)
{
    String name;
    MakeUniqueItemName(Listed(mSoloItems, &DialogResource::GetResItem, *this), "item ", name);
    const int id = NewSoloItem(out, name);
    mSoloItems.Add(id);
    return id;
}

int DialogResource::AddText(Ptr<DialogText>* out)
{
    String name;
    MakeUniqueTextName(Listed(mTexts, &DialogResource::GetResText, *this), "text ", name);
    const int id = NewText(out, name);
    mTexts.Add(id);
    return id;
}

Ptr<DialogDialog> DialogResource::PasteDialog(const DialogDialog& source)
{
    // Chosen before the copy is listed, or the copy could be found as the holder of its own name.
    // The search covers this resource, while the source may belong to another.
    const String name = FreeName(source.mName, [&](const String& n) { return bool(FindDialog(n)); });
    Ptr<DialogDialog> copy;
    mDialogs.Add(AddResDialog(&source, &copy));
    copy->mName = name;
    return copy;
}

Ptr<DialogItem> DialogResource::PasteSoloItem(const Ptr<DialogItem>& source)
{
    if (!source)
        return Ptr<DialogItem>();
    // With the setting off, the test below fails at once and the copy keeps the source's name,
    // even beside an item of that name. With it on, hidden items count as well.
    const bool postfix = dialog_tool_settings::PostfixSoloItems();
    const String name =
        FreeName(source->mName, [&](const String& n) { return postfix && bool(FindSoloItem(n, false)); });
    Ptr<DialogItem> copy;
    mSoloItems.Add(NewItem(source, &copy));
    copy->mName = name;
    return copy;
}

Ptr<DialogText> DialogResource::PasteText(const Ptr<DialogText>& source)
{
    if (!source)
        return Ptr<DialogText>();
    // As with solo items, the setting decides whether a taken name gets a number or is simply used
    // twice.
    const bool postfix = dialog_tool_settings::PostfixTextItems();
    const String name = FreeName(source->mName, [&](const String& n) { return postfix && bool(FindText(n)); });
    Ptr<DialogText> copy;
    mTexts.Add(NewTextElement(source, &copy));
    copy->mName = name;
    return copy;
}

bool DialogResource::MoveTopLevel(uint32_t uid, bool earlier)
{
    const Ptr<DialogDialog> dialog = FindDialogByOwnID(int(uid));
    const Ptr<DialogItem> item = FindItemByOwnID(int(uid));
    const Ptr<DialogText> text = FindTextByOwnID(int(uid));
    // The first kind found decides: if that element does not move, the result is false and the
    // other kinds are not tried.
    if (dialog)
        return MoveDialog(dialog.get(), earlier);
    if (item)
        return MoveSoloItem(item, earlier);
    if (text)
        return MoveText(text, earlier);
    return false;
}

void DialogResource::CollectAllLanguageResourceIDs(DCArray<int>& ids, bool skipOwn)
{
    // Each element fills a fresh list that is then merged, so an id shared by several elements is
    // listed once.
    const auto collect = [&](DialogBase& element) {
        DCArray<int> found;
        element.CollectLanguageResourceIDs(found, skipOwn, false);
        AddOnce(ids, found);
    };
    ForEach(mResDialogs, collect);
    ForEach(mResBranches, collect);
    ForEach(mResItems, collect);
    ForEach(mResExchanges, collect);
    ForEach(mResLines, collect);
    ForEach(mResTexts, collect);
}

void DialogResource::CountAllLanguageResourceRefs(Map<int, int>& counts)
{
    const auto count = [&](DialogBase& element) { element.CountLanguageResourceRefs(counts, false, false); };
    ForEach(mResDialogs, count);
    ForEach(mResBranches, count);
    ForEach(mResItems, count);
    ForEach(mResExchanges, count);
    ForEach(mResLines, count);
    ForEach(mResTexts, count);
}

// Counts every id to answer for one, so a caller with many ids does better to call
// CountAllLanguageResourceRefs once and look them up in its map.
int DialogResource::CountLanguageResourceIDUses(int id)
{
    Map<int, int> counts;
    CountAllLanguageResourceRefs(counts);
    const int* uses = counts.Find(id);
    return uses ? *uses : 0;
}

bool DialogResource::ShareAllLanguageResources()
{
    DCArray<int> ids;
    CollectAllLanguageResourceIDs(ids, false);
    HandleBase database;
    LocalizationSeam::Get().GetGameLanguageDatabase(database);
    if (!database.GetObject()) {
        ConsolePrintf(0, nullptr, "%s Error, unable to open language database\n",
                      "DialogResource::ShareAllLanguageResources");
        return false;
    }
    for (int id : ids) {
        String prefix, text;
        bool shared = false;
        // Serves as the test that the id exists; the values it fills in are not used. A bad id is
        // only warned about, so a result of true means that the database was open, not that every
        // id was marked.
        if (LocalizationSeam::Get().GetLanguageResource(id, prefix, text, shared))
            DialogLocalizationSeam::Get().SetLanguageResourceShared(id);
        else
            ConsolePrintf(0, nullptr, "Warning, bad Language Resource ID: %d found in ShareAllLanguageResources\n", id);
    }
    return true;
}

MetaOpResult DialogResource::MetaOperation_CollectTyped(void* pObj, MetaClassDescription* type,
                                                        MetaMemberDescription* member, void* pUserData)
{
    ::MetaOperation_CollectTyped(pObj, type, member, pUserData);
    auto* resource = static_cast<DialogResource*>(pObj);
    auto* request = static_cast<CollectTypedInfo*>(pUserData);
    // The general operation is given the resource itself; the elements stand behind pointers in
    // the tables and are visited here. The lambda is generic because each table has a different
    // element type.
    auto walk = [request](const auto& table) {
        for (const auto& [id, element] : table)
            dialog_collect::CollectIn(element.get(), request);
    };
    // This order decides the order of the elements' results, and with it the order in which
    // ForEachProxy visits them.
    walk(resource->mResDialogs);
    walk(resource->mResBranches);
    walk(resource->mResItems);
    walk(resource->mResExchanges);
    walk(resource->mResLines);
    walk(resource->mResTexts);
    return eMetaOp_Succeed;
}

void DialogResource::ReplaceLanguageResourceID(int oldId, int newId)
{
    // Writes the id alone; RefreshAllLanguageResources is the step that reads the line again.
    ForEachProxy(*this, [&](LanguageResourceProxy& proxy) {
        if (proxy.mLangID == oldId)
            proxy.mLangID = newId;
    });
}

void DialogResource::RefreshAllLanguageResources()
{
    // Only lines the database holds are read again: a proxy whose line is
    // gone keeps what it had.
    ForEachProxy(*this, [](LanguageResourceProxy& proxy) {
        if (proxy.HasResource())
            proxy.RefreshFromDB();
    });
}

void DialogResource::CollectLanguageResourceIDsInAllResources(DCArray<int>& ids, bool skipOwn)
{
    ForEachResourceFile([&](const String&, DialogResource& resource) {
        DCArray<int> found;
        resource.CollectAllLanguageResourceIDs(found, skipOwn);
        AddOnce(ids, found);
    });
}

// The same map goes to every file, so the counts add up across them; pass an empty map to get
// plain totals.
void DialogResource::CountLanguageResourceRefsInAllResources(Map<int, int>& counts)
{
    ForEachResourceFile(
        [&](const String&, DialogResource& resource) { resource.CountAllLanguageResourceRefs(counts); });
}

void DialogResource::CollectLanguageResourceIDsPerResource(Map<String, DArray<int>>& byFile, bool skipOwn)
{
    ForEachResourceFile([&](const String& name, DialogResource& resource) {
        DCArray<int> found;
        resource.CollectAllLanguageResourceIDs(found, skipOwn);
        // Indexing creates the entry, so a loaded file without ids still appears, with an empty
        // list. The reset makes a second call replace the ids instead of appending to them.
        DArray<int>& ids = byFile[name];
        ids.mSize = 0;
        for (int id : found)
            ids.Add(id);
    });
}

void DialogResource::ExportLineTexts(DCArray<String>& out, const uint32_t* options)
{
    // Moves on only after a row is added: if the first and third lines give text and the second is
    // empty, the two rows are numbered 10 and 20.
    int counter = 10;
    const auto exportItem = [&](const DialogItem& item) {
        for (int e = 0; e < item.GetNumExchanges(); ++e) {
            const Ptr<DialogExchange> exchange = item.GetExchange(e);
            for (int l = 0; exchange && l < exchange->GetNumLines(); ++l) {
                const Ptr<DialogLine> line = exchange->GetLine(l);
                if (!line)
                    continue;
                String row;
                line->ExportRow(row, counter, kExportNumberWidth, options);
                if (row.empty())
                    continue;
                out.Add(row);
                counter += 10;
            }
        }
    };
    for (int d : mDialogs) {
        const Ptr<DialogDialog> dialog = GetResDialog(d);
        for (int b = 0; dialog && b < dialog->GetNumBranches(); ++b) {
            const Ptr<DialogBranch> branch = dialog->GetBranch(b);
            if (!branch)
                continue;
            for (int kind : {DialogBranch::eEnterItems, DialogBranch::eItems, DialogBranch::eExitItems}) {
                for (int i = 0; i < branch->GetList(kind).GetSize(); ++i) {
                    if (const Ptr<DialogItem> item = branch->GetItemIn(kind, i))
                        exportItem(*item);
                }
            }
        }
    }
    // The numbering runs on from the dialogs: after a last dialog row of 40, the first solo row is
    // 50.
    for (int s : mSoloItems) {
        if (const Ptr<DialogItem> item = GetResItem(s))
            exportItem(*item);
    }
}

void DialogResource::CollectChoreNames(Set<String>& names)
{
    ForEach(mResExchanges, [&](DialogExchange& exchange) {
        const String& name = exchange.mhChore.GetObjectName();
        if (!name.empty())
            names.insert(name);
    });
}

void DialogResource::UpdateAllActorStyleOverrides()
{
    // Dialogs and solo items are the starting points here, so there is nothing to inherit and each
    // walk begins with an empty set of overrides.
    const Map<String, StyleGuideRef> none;
    for (int d : mDialogs) {
        if (const Ptr<DialogDialog> dialog = GetResDialog(d))
            dialog->ApplyStyleOverrides(none);
    }
    for (int s : mSoloItems) {
        if (const Ptr<DialogItem> item = GetResItem(s))
            item->ApplyStyleOverrides(none);
    }
}

void DialogResource::RefreshAllStyleGuides(void* reference, int value)
{
    // Comes first, so that the guides are refreshed with the current overrides in place.
    UpdateAllActorStyleOverrides();
    for (int d : mDialogs) {
        if (const Ptr<DialogDialog> dialog = GetResDialog(d))
            dialog->RefreshStyleGuides(reference, value, false);
    }
    for (int s : mSoloItems) {
        if (const Ptr<DialogItem> item = GetResItem(s))
            item->RefreshStyleGuides(reference, value, false);
    }
}

String DialogResource::ReplaceFirst(const String& source, const String& what, const String& with)
{
    // An empty search text would be found at position 0 and put the replacement in front, so it
    // counts as not found. Otherwise only the first hit changes: "a-b-b" with "b" replaced by "c"
    // gives "a-c-b".
    const size_t at = what.empty() ? String::npos : source.find(what);
    if (at == String::npos)
        return source;
    String out = source;
    out.replace(at, what.size(), with);
    return out;
}
