/*
 * Owns a dialog file's elements in six tables, one per kind, that map an id to an element.
 * Separate id lists (mDialogs, mSoloItems, mTexts) give the top-level elements and their order.
 * Creation picks an id and fills a table, and removal takes the entry out before deleting the
 * element. Lookups by name mostly follow the lists, while lookups by own id use an index that is
 * rebuilt when the tables change. The walks at the end run over whole tables, and so also reach
 * elements that no list or parent names.
 */
#include "dialog/resource/DialogResource.h"

#include <algorithm>
#include <unordered_set>

#include "dialog/resource/DialogIdList.h"

namespace {

// Counters run 1 to the largest int and wrap to 1.
int Advance(int counter)
{
    // 7 gives 8, while kMaxID, 0 and negative values give 1. Testing before adding keeps the int
    // from overflowing, and 0 stays free to mean "no element".
    return counter >= DialogResource::kMaxID || counter < 1 ? 1 : counter + 1;
}

// Case is ignored, so "door1" blocks "Door1". Null entries are skipped.
template <class T>
bool NamedInList(const DCArray<Ptr<T>>& list, const String& candidate)
{
    for (const Ptr<T>& element : list) {
        if (element && element->mName.IsEqualNoCase(candidate))
            return true;
    }
    return false;
}

template <class T>
void MakeUniqueName(const DCArray<Ptr<T>>& list, const String& base, String& out)
{
    // The bare base is never tried: for "Door" with Door1 and Door2 taken, the result is Door3. A
    // gap is filled first, so with only Door2 taken it is Door1.
    for (int n = 1;; ++n) {
        out = base + String::Format("%d", n);
        if (!NamedInList(list, out))
            return;
    }
}

template <class T>
bool MoveInList(DArray<int>& list, int id, bool earlier)
{
    // 0 stands for an element without an id, so it is turned away before the search.
    if (id == 0)
        return false;
    const int* at = std::find(list.begin(), list.end(), id);
    if (at == list.end())
        return false;
    const int from = int(at - list.begin());
    // With {3, 5, 9}, moving 5 earlier swaps positions 1 and 0 and gives {5, 3, 9}.
    return list.SwapElements(from, earlier ? from - 1 : from + 1);
}

// The unreferenced walks' end: every child id, in order, that no parent
// referred to.
template <class T>
void CollectMissing(const Map<int, Ptr<T>>& children, const std::unordered_set<int>& referred, DArray<int>* out)
{
    // Earlier contents of `out` are dropped, so the result is this walk's alone. `out` must not be
    // null.
    out->mSize = 0;
    for (const auto& [id, child] : children) {
        if (!referred.count(id))
            out->Add(id);
    }
}

} // namespace

DialogResource::~DialogResource()
{
    // Elements are deleted explicitly through DeleteAll, so dropping the tables alone is not
    // relied on to free them.
    Clear();
}

// ---- lookups ----

Ptr<DialogDialog> DialogResource::FindDialog(const String& name) const
{
    // Follows mDialogs, so the first match in list order wins, and a dialog that is in the table
    // but not in the list is not found.
    for (int id : mDialogs) {
        Ptr<DialogDialog> dialog = GetResDialog(id);
        if (dialog && dialog->mName.IsEqualNoCase(name))
            return dialog;
    }
    return Ptr<DialogDialog>();
}

Ptr<DialogItem> DialogResource::FindSoloItem(const String& name, bool onlyVisible) const
{
    for (int id : mSoloItems) {
        Ptr<DialogItem> item = GetResItem(id);
        // A hidden item does not end the search when onlyVisible is set; a later visible item of
        // the same name can still match.
        if (item && item->mName.IsEqualNoCase(name) && (!onlyVisible || item->IsVisible()))
            return item;
    }
    return Ptr<DialogItem>();
}

Ptr<DialogText> DialogResource::FindText(const String& name) const
{
    for (int id : mTexts) {
        Ptr<DialogText> text = GetResText(id);
        if (text && text->mName.IsEqualNoCase(name))
            return text;
    }
    return Ptr<DialogText>();
}

// Branches have no top-level list here, so this walks the table itself. The pointer is to an
// element the resource owns, and goes bad once that branch is erased.
DialogBranch* DialogResource::FindBranchByName(const String& name) const
{
    for (const auto& [id, branch] : mResBranches) {
        if (branch && branch->mName.IsEqualNoCase(name))
            return branch.get();
    }
    return nullptr;
}

// Looks in the cached index first and falls back to searching the tables, so an id assigned after
// the index was built is still found. An own id (mUID) is separate from the table id that the
// lists hold.
DialogBase* DialogResource::FindElementByOwnID(uint32_t uid) const
{
    if (uid == 0)
        return nullptr;
    const size_t count = mResDialogs.size() + mResBranches.size() + mResItems.size() + mResExchanges.size() +
                         mResLines.size() + mResTexts.size();
    // The count is a second check beside the stale flag: it catches elements added or removed
    // since the last build. Ids changed in place alter neither, which the steps below allow for.
    if (mbOwnIDIndexStale || count != mIndexedCount) {
        mOwnIDIndex.clear();
        const auto index = [this](const auto& table) {
            for (const auto& [id, element] : table) {
                // Elements with own id 0 are left out, in line with the early return for 0.
                if (element && element->mUID != 0)
                    mOwnIDIndex.emplace(element->mUID, element.get());
            }
        };
        index(mResDialogs);
        index(mResBranches);
        index(mResItems);
        index(mResExchanges);
        index(mResLines);
        index(mResTexts);
        mIndexedCount = count;
        mbOwnIDIndexStale = false;
    }
    const auto found = mOwnIDIndex.find(uid);
    // The element's id is compared again because it may have changed since the build, leaving the
    // entry under its old id.
    if (found != mOwnIDIndex.end() && found->second->mUID == uid)
        return found->second;
    // An element given its id after the index was built.
    for (DialogBase* element : {static_cast<DialogBase*>(FindByOwnID(mResDialogs, int(uid)).get()),
                                static_cast<DialogBase*>(FindByOwnID(mResBranches, int(uid)).get()),
                                static_cast<DialogBase*>(FindByOwnID(mResItems, int(uid)).get()),
                                static_cast<DialogBase*>(FindByOwnID(mResExchanges, int(uid)).get()),
                                static_cast<DialogBase*>(FindByOwnID(mResLines, int(uid)).get()),
                                static_cast<DialogBase*>(FindByOwnID(mResTexts, int(uid)).get())}) {
        if (element) {
            // Makes the next lookup rebuild, so this element is then found through the index and
            // not by another full search.
            mbOwnIDIndexStale = true;
            return element;
        }
    }
    return nullptr;
}

Ptr<DialogDialog> DialogResource::FindDialogByTaskID(uint32_t task) const
{
    // Walks the whole table, so dialogs outside mDialogs count too. A task of 0 is not special and
    // matches a dialog whose mTaskID is 0.
    for (const auto& [id, dialog] : mResDialogs) {
        if (dialog && dialog->mTaskID == task)
            return dialog;
    }
    return Ptr<DialogDialog>();
}

Ptr<DialogItem> DialogResource::FindItemByTaskID(uint32_t task) const
{
    for (const auto& [id, item] : mResItems) {
        if (item && item->mTaskID == task)
            return item;
    }
    return Ptr<DialogItem>();
}

// The element type picks the one table to search, so mDialogElemType must match the real class. An
// unlisted type gives 0.
int DialogResource::GetID(const DialogBase& element) const
{
    switch (element.mDialogElemType) {
    case DialogBase::eDialog: return FindID(mResDialogs, &element);
    case DialogBase::eBranch: return FindID(mResBranches, &element);
    case DialogBase::eItem: return FindID(mResItems, &element);
    case DialogBase::eExchange: return FindID(mResExchanges, &element);
    case DialogBase::eLine: return FindID(mResLines, &element);
    case DialogBase::eText: return FindID(mResTexts, &element);
    default: return 0;
    }
}

// Advances first and returns the new value, so a stored 4 hands out 5. No table is consulted, and
// numbers repeat after the counter wraps.
int DialogResource::NextChoreID()
{
    miNextChoreID = Advance(miNextChoreID);
    return miNextChoreID;
}

// ---- creation ----

template <class T>
int DialogResource::Store(Map<int, Ptr<T>>& table, int& counter, T* element)
{
    // The id is chosen against the table before the element goes in, and the counter is passed by
    // reference so that it can move on.
    const int id = NextID(table, counter);
    table[id] = element;
    TablesChanged();
    return id;
}

// Fills the table only. The id is not added to mDialogs, so FindDialog does not see the new dialog
// until a caller lists it.
int DialogResource::NewDialog(Ptr<DialogDialog>* out)
{
    auto* dialog = new DialogDialog(this);
    const int id = Store(mResDialogs, miNextDialogID, dialog);
    if (out)
        *out = dialog;
    return id;
}

// As with NewDialog, the caller must add the id to mSoloItems before FindSoloItem can see the
// item.
int DialogResource::NewSoloItem(Ptr<DialogItem>* out, const String& name)
{
    auto* item = new DialogItem(this);
    item->mName = name;
    const int id = Store(mResItems, miNextItemID, item);
    if (out)
        *out = item;
    return id;
}

int DialogResource::NewText(Ptr<DialogText>* out, const String& name)
{
    auto* text = new DialogText(this);
    text->mName = name;
    const int id = Store(mResTexts, miNextTextID, text);
    if (out)
        *out = text;
    return id;
}

int DialogResource::NewLine(Ptr<DialogLine>* out)
{
    auto* line = new DialogLine(this);
    const int id = Store(mResLines, miNextLineID, line);
    if (out)
        *out = line;
    return id;
}

int DialogResource::AddResDialog(const DialogDialog* source, Ptr<DialogDialog>* out)
{
    Ptr<DialogDialog> dialog;
    const int id = NewDialog(&dialog);
    // A null source leaves a newly constructed dialog. The copy runs after storing, so the dialog
    // already has its id.
    if (source)
        dialog->CopyFrom(*source);
    if (out)
        *out = dialog;
    return id;
}

namespace {

// A new element of the kind in `resource`, then the source copied into it
// (which may create further elements).
template <class T>
int NewCopy(DialogResource& resource, Map<int, Ptr<T>>& table, const Ptr<T>& source, Ptr<T>* out,
            int (DialogResource::*allocate)())
{
    auto* element = new T(&resource);
    const int id = (resource.*allocate)();
    // The entry is in place before CopyFrom runs, so elements created by the copy come after this
    // one has its id.
    table[id] = element;
    if (source)
        element->CopyFrom(*source);
    if (out)
        *out = element;
    return id;
}

} // namespace

int DialogResource::NewBranch(Ptr<DialogBranch> source, Ptr<DialogBranch>* out)
{
    TablesChanged();
    return NewCopy(*this, mResBranches, source, out, &DialogResource::NextBranchID);
}

int DialogResource::NewItem(Ptr<DialogItem> source, Ptr<DialogItem>* out)
{
    TablesChanged();
    return NewCopy(*this, mResItems, source, out, &DialogResource::NextItemID);
}

int DialogResource::NewExchange(Ptr<DialogExchange> source, Ptr<DialogExchange>* out)
{
    TablesChanged();
    return NewCopy(*this, mResExchanges, source, out, &DialogResource::NextExchangeID);
}

int DialogResource::NewLine(Ptr<DialogLine> source, Ptr<DialogLine>* out)
{
    TablesChanged();
    return NewCopy(*this, mResLines, source, out, &DialogResource::NextLineID);
}

int DialogResource::NewTextElement(Ptr<DialogText> source, Ptr<DialogText>* out)
{
    TablesChanged();
    return NewCopy(*this, mResTexts, source, out, &DialogResource::NextTextID);
}

// ---- removal ----

template <class T>
void DialogResource::Erase(Map<int, Ptr<T>>& table, int id)
{
    // An unknown id is a quiet no-op. This also ends a removal that comes back to the same id,
    // since the entry is gone before the children are removed.
    const auto found = table.find(id);
    if (found == table.end())
        return;
    // The raw pointer is taken first because erasing the entry destroys the Ptr that held it.
    // RemoveChildren needs the element alive, so the delete comes last.
    T* element = found->second.get();
    table.erase(found);
    TablesChanged();
    if (element) {
        element->RemoveChildren();
        delete element;
    }
}

// Does not call RemoveChildren, so elements of other kinds stay until their own tables are
// emptied, as Clear does for all six.
template <class T>
void DialogResource::DeleteAll(Map<int, Ptr<T>>& table)
{
    for (auto& [id, element] : table) {
        T* doomed = element.get();
        // The table's Ptr lets go before the delete, so it never refers to a destroyed element.
        // Slots already handled hold null until the table is cleared.
        element = nullptr;
        delete doomed;
    }
    table.clear();
    TablesChanged();
}

// Removes the dialog and, through Erase, its children, then each mention in mDialogs. The list is
// cleaned even when the table had no such id.
void DialogResource::RemoveResDialog(int id)
{
    EraseDialogEntry(id);
    dialog_ids::RemoveAll(mDialogs, id);
}

// Also works for an item that is not top-level: mSoloItems then has nothing to remove. Branch item
// lists are not touched.
void DialogResource::RemoveResItem(int id)
{
    EraseItemEntry(id);
    dialog_ids::RemoveAll(mSoloItems, id);
}

void DialogResource::RemoveResText(int id)
{
    EraseTextEntry(id);
    dialog_ids::RemoveAll(mTexts, id);
}

// Only the first match in mDialogs order goes, so a second dialog of the same name needs another
// call.
void DialogResource::RemoveDialogByName(const String& name)
{
    if (const Ptr<DialogDialog> dialog = FindDialog(name))
        RemoveResDialog(FindDialogID(dialog.get()));
}

void DialogResource::RemoveDialogByUID(uint32_t uid)
{
    if (const Ptr<DialogDialog> dialog = FindDialogByOwnID(int(uid)))
        RemoveResDialog(FindDialogID(dialog.get()));
}

void DialogResource::RemoveSoloItemByName(const String& name)
{
    if (const Ptr<DialogItem> item = FindSoloItem(name, false))
        RemoveResItem(FindItemID(item));
}

void DialogResource::RemoveItemByUID(uint32_t uid)
{
    if (const Ptr<DialogItem> item = FindItemByOwnID(int(uid)))
        RemoveResItem(FindItemID(item));
}

void DialogResource::RemoveTextByName(const String& name)
{
    if (const Ptr<DialogText> text = FindText(name)) {
        const int id = FindTextID(text);
        dialog_ids::RemoveAll(mTexts, id);
        RemoveResText(id);
    }
}

// Empties the six tables but leaves the id lists and counters as they are.
void DialogResource::Clear()
{
    DeleteAllDialogs();
    DeleteAllBranches();
    DeleteAllItems();
    DeleteAllExchanges();
    DeleteAllLines();
    DeleteAllTexts();
}

// ---- the top-level lists ----

bool DialogResource::MoveDialog(const DialogDialog* dialog, bool earlier)
{
    // The list holds ids, so the element is first turned into its table id; one that is not in the
    // table does not move.
    return MoveInList<DialogDialog>(mDialogs, FindDialogID(dialog), earlier);
}

bool DialogResource::MoveSoloItem(const Ptr<DialogItem>& item, bool earlier)
{
    return MoveInList<DialogItem>(mSoloItems, FindItemID(item), earlier);
}

bool DialogResource::MoveText(const Ptr<DialogText>& text, bool earlier)
{
    return MoveInList<DialogText>(mTexts, FindTextID(text), earlier);
}

// Names are checked only against the list passed in, not against the resource, so the caller
// decides where the name must be unique.
void DialogResource::MakeUniqueDialogName(DCArray<Ptr<DialogDialog>> dialogs, const String& base, String& out)
{
    MakeUniqueName(dialogs, base, out);
}

void DialogResource::MakeUniqueItemName(DCArray<Ptr<DialogItem>> items, const String& base, String& out)
{
    MakeUniqueName(items, base, out);
}

void DialogResource::MakeUniqueTextName(DCArray<Ptr<DialogText>> texts, const String& base, String& out)
{
    MakeUniqueName(texts, base, out);
}

// ---- walks ----

template <class T>
void DialogResource::Collect(const Map<int, Ptr<T>>& table, DArray<int>* ids, int skipOwn, int recurse)
{
    if (!ids)
        return;
    DCArray<int> found;
    for (const auto& [id, element] : table) {
        if (element)
            element->CollectLanguageResourceIDs(found, skipOwn != 0, recurse != 0);
    }
    // Starting from the ids already in the list keeps them in place and adds only new ones: {4}
    // with {4, 7, 7} found becomes {4, 7}.
    std::unordered_set<int> held(ids->begin(), ids->end());
    for (int id : found) {
        if (held.insert(id).second)
            ids->Add(id);
    }
}

// Passes skipOwn and recurse as false, so each element counts only its own references. Children
// sit in tables of their own, and recursing would count them again when those are broadcast.
template <class T>
void DialogResource::Broadcast(const Map<int, Ptr<T>>& table, Map<int, int>& counts)
{
    for (const auto& [id, element] : table) {
        if (element)
            element->CountLanguageResourceRefs(counts, false, false);
    }
}

// With branches 1, 2 and 3 in the table and dialogs naming 1 and 3, the result is {2}. Nothing is
// removed here; the caller gets the ids.
void DialogResource::CollectUnreferencedBranchIDs(const Map<int, Ptr<DialogBranch>>& branches,
                                                  const Map<int, Ptr<DialogDialog>>& dialogs, DArray<int>* out)
{
    std::unordered_set<int> referred;
    for (const auto& [id, dialog] : dialogs) {
        if (dialog)
            referred.insert(dialog->mBranches.begin(), dialog->mBranches.end());
    }
    CollectMissing(branches, referred, out);
}

void DialogResource::CollectUnreferencedItemIDs(const Map<int, Ptr<DialogItem>>& items,
                                                const Map<int, Ptr<DialogBranch>>& branches, DArray<int>* out)
{
    std::unordered_set<int> referred;
    for (const auto& [id, branch] : branches) {
        if (!branch)
            continue;
        // A branch names items in three lists, and missing one would report items still in use.
        // mSoloItems is not consulted, so a solo item that no branch names is reported as well.
        referred.insert(branch->mItems.begin(), branch->mItems.end());
        referred.insert(branch->mEnterItems.begin(), branch->mEnterItems.end());
        referred.insert(branch->mExitItems.begin(), branch->mExitItems.end());
    }
    CollectMissing(items, referred, out);
}

void DialogResource::CollectUnreferencedExchangeIDs(const Map<int, Ptr<DialogExchange>>& exchanges,
                                                    const Map<int, Ptr<DialogItem>>& items, DArray<int>* out)
{
    std::unordered_set<int> referred;
    for (const auto& [id, item] : items) {
        if (item)
            referred.insert(item->mExchanges.begin(), item->mExchanges.end());
    }
    CollectMissing(exchanges, referred, out);
}

void DialogResource::CollectUnreferencedLineIDs(const Map<int, Ptr<DialogLine>>& lines,
                                                const Map<int, Ptr<DialogExchange>>& exchanges, DArray<int>* out)
{
    std::unordered_set<int> referred;
    for (const auto& [id, exchange] : exchanges) {
        if (!exchange)
            continue;
        for (const DialogExchange::ExchangeElem& elem : exchange->mElems) {
            // mID is a line id only for eLine elements. Another kind's id could have the same
            // number and hide an unreferenced line.
            if (elem.mType == DialogExchange::ExchangeElem::eLine)
                referred.insert(elem.mID);
        }
    }
    CollectMissing(lines, referred, out);
}

// Starts from the top-level dialogs and solo items and leaves the levels below to their own
// SetParentLinks. Ids without an element are skipped.
void DialogResource::SetParentLinks()
{
    for (int id : mDialogs) {
        if (DialogDialog* dialog = GetResDialog(id).get())
            dialog->SetParentLinks();
    }
    for (int id : mSoloItems) {
        if (DialogItem* item = GetItem(id))
            item->SetParentLinks();
    }
}

void DialogResource::NameRules()
{
    // A generic lambda, as each table has a different element type. Elements without a rule are
    // passed over.
    const auto name = [](const auto& table) {
        for (const auto& [id, element] : table) {
            if (element && element->HasRule())
                element->NameRule();
        }
    };
    name(mResDialogs);
    name(mResBranches);
    name(mResItems);
    name(mResExchanges);
    name(mResLines);
    name(mResTexts);
}

// ---- the kinds' entry points ----

void DialogResource::EraseDialogEntry(int id)
{
    Erase(mResDialogs, id);
}

// The owning dialog's mBranches keeps the id, so a caller that erases a branch must also take the
// id out there.
void DialogResource::EraseBranchEntry(int id)
{
    Erase(mResBranches, id);
}

void DialogResource::EraseItemEntry(int id)
{
    Erase(mResItems, id);
}

void DialogResource::EraseExchangeEntry(int id)
{
    Erase(mResExchanges, id);
}

void DialogResource::EraseLineEntry(int id)
{
    Erase(mResLines, id);
}

void DialogResource::EraseTextEntry(int id)
{
    Erase(mResTexts, id);
}

// The template bodies are in this file, so code elsewhere uses these named functions for each
// kind.
void DialogResource::DeleteAllDialogs()
{
    DeleteAll(mResDialogs);
}

void DialogResource::DeleteAllBranches()
{
    DeleteAll(mResBranches);
}

void DialogResource::DeleteAllItems()
{
    DeleteAll(mResItems);
}

void DialogResource::DeleteAllExchanges()
{
    DeleteAll(mResExchanges);
}

void DialogResource::DeleteAllLines()
{
    DeleteAll(mResLines);
}

void DialogResource::DeleteAllTexts()
{
    DeleteAll(mResTexts);
}

// Appends to `ids` without duplicates and does nothing when it is null. The int flags count as
// true for any value but 0.
void DialogResource::CollectFromDialogs(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResDialogs, ids, skipOwn, recurse);
}

// Adds to `counts` without clearing it, so passing one map to all six broadcasts gives totals for
// the whole resource.
void DialogResource::BroadcastToDialogs(Map<int, int>& counts)
{
    Broadcast(mResDialogs, counts);
}

void DialogResource::CollectFromBranches(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResBranches, ids, skipOwn, recurse);
}

void DialogResource::BroadcastToBranches(Map<int, int>& counts)
{
    Broadcast(mResBranches, counts);
}

void DialogResource::CollectFromItems(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResItems, ids, skipOwn, recurse);
}

void DialogResource::BroadcastToItems(Map<int, int>& counts)
{
    Broadcast(mResItems, counts);
}

void DialogResource::CollectFromExchanges(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResExchanges, ids, skipOwn, recurse);
}

void DialogResource::BroadcastToExchanges(Map<int, int>& counts)
{
    Broadcast(mResExchanges, counts);
}

void DialogResource::CollectFromLines(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResLines, ids, skipOwn, recurse);
}

void DialogResource::BroadcastToLines(Map<int, int>& counts)
{
    Broadcast(mResLines, counts);
}

// Walks the whole text table, so texts missing from mTexts are included.
void DialogResource::CollectFromTexts(DArray<int>* ids, int skipOwn, int recurse)
{
    Collect(mResTexts, ids, skipOwn, recurse);
}

void DialogResource::BroadcastToTexts(Map<int, int>& counts)
{
    Broadcast(mResTexts, counts);
}
