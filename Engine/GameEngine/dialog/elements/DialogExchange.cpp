/*
 * Keeps the ordered script of an exchange, a single list in which line entries and note entries
 * are mixed. A line entry's id is looked up in the owning resource and a note entry's id in
 * mNotes, so code must check the entry's type before using its id. Callers count lines only, and a
 * helper translates such an index into a place in the mixed list. Adding creates the line or note
 * first and then its entry; removing erases the entry first and then the thing it names. Copying
 * makes new lines but keeps note ids.
 */
#include "dialog/elements/DialogExchange.h"

#include "dialog/elements/DialogCollectTyped.h"
#include "dialog/elements/DialogElementDescribe.h"
#include "dialog/resource/DialogIdList.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

// A copied LineInfo points at the same style guide and text reference as the first; it owns
// neither, so both must outlive it.
MetaClassDescription* DialogExchange::LineInfo::DescribeMetaClass(MetaClassDescription* description)
{
    // Opaque: copied, cleared and defaulted, never stored.
    description->mLifecycle = &MetaLifecycle<LineInfo>::kTable;
    return description;
}

MetaClassDescription* DialogExchange::ExchangeElem::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mID", MetaMemberOffset(&ExchangeElem::mID), 0, &::GetMetaClassDescription<int>},
        {"mType", MetaMemberOffset(&ExchangeElem::mType), eMetaMember_EnumValues, &::GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecyclePlain<ExchangeElem>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DialogExchange::DescribeMetaClass(MetaClassDescription* description)
{
    // Ten rows for ten records, and both sizes must grow together. The actor style map and the
    // cached id have no row, so the description does not know them.
    static MetaMemberDescription sMembers[10];
    static const MetaMemberRow kRows[10] = {
        DialogBaseRow<DialogExchange>(),
        {"mElems", DlgMemberOffset(&DialogExchange::mElems), 0, &::GetMetaClassDescription<DArray<ExchangeElem>>},
        {"mBranchLink", DlgMemberOffset(&DialogExchange::mBranchLink), 0, &::GetMetaClassDescription<String>},
        {"mEnterScript", DlgMemberOffset(&DialogExchange::mEnterScript), 0, &::GetMetaClassDescription<String>},
        {"mExitScript", DlgMemberOffset(&DialogExchange::mExitScript), 0, &::GetMetaClassDescription<String>},
        {"mDispTextProxy", DlgMemberOffset(&DialogExchange::mDispTextProxy), 0,
         &::GetMetaClassDescription<LanguageResourceProxy>},
        {"mExitTrigger", DlgMemberOffset(&DialogExchange::mExitTrigger), 0, &::GetMetaClassDescription<int>},
        {"mhChore", DlgMemberOffset(&DialogExchange::mhChore), 0, &::GetMetaClassDescription<Handle<Chore>>},
        {"mhTexture", DlgMemberOffset(&DialogExchange::mhTexture), 0, &::GetMetaClassDescription<Handle<Z6Texture>>},
        {"mNotes", DlgMemberOffset(&DialogExchange::mNotes), 0, &::GetMetaClassDescription<NoteCollection>},
    };
    static MetaOperationDescription sOperations[2];
    // With false, false the description can neither make nor copy an exchange: New gives null and
    // the construct calls do nothing. Exchanges are made by their resource and copied with
    // CopyFrom.
    description->mLifecycle = &DialogElementLifecycle<DialogExchange, false, false>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpCollectTyped, &dialog_collect::CollectExchange);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFour, &dialog_collect::Four);
    description->AddMembers(sMembers, kRows);
    return description;
}

int DialogExchange::GetNumLines() const
{
    int count = 0;
    for (const ExchangeElem& elem : mElems)
        count += elem.mType == ExchangeElem::eLine ? 1 : 0;
    return count;
}

namespace {

// The entry index of the index-th line entry; -1 when there is none.
int LineEntryIndex(const DArray<DialogExchange::ExchangeElem>& elems, int index)
{
    if (index < 0)
        return -1;
    for (int i = 0; i < elems.GetSize(); ++i) {
        // The index counts down only on line entries, because the type test comes first. For line,
        // note, line and index 1: entry 0 lowers it to 0, the note is passed over, and entry 2 is
        // returned.
        if (elems[i].mType == DialogExchange::ExchangeElem::eLine && index-- == 0)
            return i;
    }
    return -1;
}

int LastEntryOfKind(const DArray<DialogExchange::ExchangeElem>& elems, int kind)
{
    for (int i = elems.GetSize() - 1; i >= 0; --i) {
        if (elems[i].mType == kind)
            return i;
    }
    return -1;
}

// Closes the gap by moving later entries down one place, so A, B, C without entry 1 becomes A, C.
// The position must be a valid one; nothing is checked here, and the callers test for -1 first.
void EraseEntry(DArray<DialogExchange::ExchangeElem>& elems, int at)
{
    std::copy(elems.begin() + at + 1, elems.end(), elems.begin() + at);
    --elems.mSize;
}

} // namespace

Ptr<DialogLine> DialogExchange::GetLine(int index) const
{
    const int at = LineEntryIndex(mElems, index);
    if (at < 0 || !GetOwner())
        return Ptr<DialogLine>();
    return GetOwner()->GetResLine(mElems[at].mID);
}

void DialogExchange::GetElemIDsOfType(int kind, DArray<int>& out) const
{
    // Whatever the caller had in the list is dropped, so the result holds this exchange's ids
    // alone.
    out.mSize = 0;
    for (const ExchangeElem& elem : mElems) {
        if (elem.mType == kind)
            out.Add(elem.mID);
    }
}

bool DialogExchange::ContainsElementID(int id) const
{
    for (const ExchangeElem& elem : mElems) {
        // Line ids and note ids come from different places and can be equal, so the id alone does
        // not tell that a line is meant.
        if (elem.mType == ExchangeElem::eLine && elem.mID == id)
            return true;
    }
    return false;
}

Ptr<DialogLine> DialogExchange::AddLine()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return Ptr<DialogLine>();
    Ptr<DialogLine> line;
    const int id = owner->NewLine(&line);
    line->mParentUID = mUID;
    // The entry is added last, when the line already exists and carries its parent link.
    mElems.Add(ExchangeElem{id, ExchangeElem::eLine});
    return line;
}

Ptr<DialogLine> DialogExchange::AddLineCopy(const Ptr<DialogLine>& source)
{
    // A null source is turned away before AddLine, so it leaves no empty line behind.
    if (!source)
        return Ptr<DialogLine>();
    Ptr<DialogLine> line = AddLine();
    if (line)
        line->CopyFrom(*source);
    return line;
}

Ptr<Note> DialogExchange::AddNote()
{
    Ptr<Note> note;
    // Notes live in the exchange itself, so unlike AddLine this works without a resource.
    const int id = mNotes.AddNote(&note);
    mElems.Add(ExchangeElem{id, ExchangeElem::eNote});
    return note;
}

void DialogExchange::RemoveLineAt(int index)
{
    const int at = LineEntryIndex(mElems, index);
    if (at < 0)
        return;
    // The id is read before the erase, since the next entry moves into this place afterwards.
    const int id = mElems[at].mID;
    EraseEntry(mElems, at);
    if (DialogResource* owner = GetOwner())
        owner->RemoveResLine(id);
}

bool DialogExchange::RemoveLastLine()
{
    // The last line need not be the last entry: from line, line, note this takes entry 1 and the
    // note stays.
    const int at = LastEntryOfKind(mElems, ExchangeElem::eLine);
    if (at < 0)
        return false;
    const int id = mElems[at].mID;
    EraseEntry(mElems, at);
    if (DialogResource* owner = GetOwner())
        owner->RemoveResLine(id);
    return true;
}

bool DialogExchange::RemoveLastNote()
{
    const int at = LastEntryOfKind(mElems, ExchangeElem::eNote);
    if (at < 0)
        return false;
    const int id = mElems[at].mID;
    EraseEntry(mElems, at);
    // The note goes from mNotes, not the resource, and only after its entry, so no entry is left
    // naming a missing note.
    mNotes.RemoveNote(id);
    return true;
}

bool DialogExchange::ContainsAgent(const String& agent, const DCArray<LineInfo>& infos)
{
    for (const LineInfo& info : infos) {
        if (info.mAgentName.IsEqualNoCase(agent))
            return true;
    }
    return false;
}

int DialogExchange::UpdateCachedID()
{
    // The value is -1 until the first call and then 0 or a key. It is not refreshed by itself, so
    // it goes stale if the table changes.
    mCachedID = GetOwner() ? GetOwner()->FindExchangeID(this) : 0;
    return mCachedID;
}

void DialogExchange::CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse)
{
    // A text the database does not hold adds no id. skipOwn is also handed to the lines, so it
    // holds for them as well.
    if (!skipOwn && mDispTextProxy.Exists())
        ids.Add(mDispTextProxy.mLangID);
    if (!recurse)
        return;
    for (int i = 0, n = GetNumLines(); i < n; ++i) {
        if (Ptr<DialogLine> line = GetLine(i))
            line->CollectLanguageResourceIDs(ids, skipOwn, recurse);
    }
}

void DialogExchange::CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse)
{
    // Where CollectLanguageResourceIDs would list an id again for each use, this raises the count
    // of that id.
    if (!skipOwn && mDispTextProxy.Exists())
        ++counts[mDispTextProxy.mLangID];
    if (!recurse)
        return;
    for (int i = 0, n = GetNumLines(); i < n; ++i) {
        if (Ptr<DialogLine> line = GetLine(i))
            line->CountLanguageResourceRefs(counts, skipOwn, recurse);
    }
}

String DialogExchange::GetName(bool)
{
    // The words are asked of the database each time: nothing to refresh.
    String name = mDispTextProxy.GetText();
    if (!name.empty())
        return name;
    // Index 0 means the first line entry, even when notes stand before it. Without an owner there
    // is no line and the name is empty.
    if (Ptr<DialogLine> line = GetLine(0))
        return line->mLangResProxy.GetText();
    return String();
}

void DialogExchange::ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited)
{
    Map<String, StyleGuideRef> map;
    UpdateActorStyleOverrides(inherited, map);
    // The map is built apart and then replaces the old one whole, so overrides from an earlier
    // pass do not linger. The pass ends here; lines are not given the map.
    mActorStyleMap = std::move(map);
}

bool DialogExchange::IsVisible()
{
    if (!mpRule)
        return true;
    return DlgServicesSeam::Get().RuleTestConditions(*mpRule);
}

bool DialogExchange::HasUIDs()
{
    if (mUID == 0)
        return false;
    for (int i = 0, n = GetNumLines(); i < n; ++i) {
        Ptr<DialogLine> line = GetLine(i);
        // A line the resource no longer has is passed over, and notes are not looked at.
        if (line && !line->HasUIDs())
            return false;
    }
    return true;
}

void DialogExchange::RemoveChildren()
{
    DialogResource* owner = GetOwner();
    // Going backwards keeps the index right, since an erase moves only entries already visited.
    // For line, note, line: entry 2 goes, the note is skipped, entry 0 goes, and the note is left
    // for the clearing below.
    for (int i = mElems.GetSize() - 1; i >= 0; --i) {
        if (mElems[i].mType != ExchangeElem::eLine)
            continue;
        const int id = mElems[i].mID;
        // Removing the line may reach this exchange again; the entry goes
        // first.
        EraseEntry(mElems, i);
        if (owner)
            owner->RemoveResLine(id);
    }
    // What remains are entries that are not lines; they go together with the notes they name, so
    // neither is left without the other.
    mElems.mSize = 0;
    mNotes.DeleteAll();
}

void DialogExchange::SetParentLinks()
{
    DialogResource* owner = GetOwner();
    if (!owner)
        return;
    for (const ExchangeElem& elem : mElems) {
        if (elem.mType != ExchangeElem::eLine)
            continue;
        // Lines get the link and the walk stops with them. Like the dialog's, it copies the
        // present mUID and must be run again if that changes.
        if (DialogLine* line = owner->GetResLine(elem.mID).get())
            line->mParentUID = mUID;
    }
}

void DialogExchange::CopyFrom(const DialogExchange& source)
{
    // RemoveChildren below would empty the source as well if both were the same exchange.
    if (&source == this)
        return;
    RemoveChildren();
    DialogBase::CopyFrom(source);
    // The key is this exchange's own place in its resource's table, so it is looked up and not
    // taken from the source.
    UpdateCachedID();
    mBranchLink = source.mBranchLink;
    mEnterScript = source.mEnterScript;
    mExitScript = source.mExitScript;
    mDispTextProxy = source.mDispTextProxy;
    mNotes = source.mNotes;
    mExitTrigger = source.mExitTrigger;
    mhChore = source.mhChore;
    DialogResource* from = source.GetOwner();
    DialogResource* to = GetOwner();
    for (const ExchangeElem& elem : source.mElems) {
        if (elem.mType != ExchangeElem::eLine) {
            // Note entries can be taken as they are because mNotes was copied with its ids
            // unchanged. They keep their place among the lines and need no resource.
            mElems.Add(elem);
            continue;
        }
        Ptr<DialogLine> line = from ? from->GetResLine(elem.mID) : Ptr<DialogLine>();
        // A line that cannot be found, or a target without a resource, drops that entry, so the
        // copy can have fewer lines than the source.
        if (!line || !to)
            continue;
        Ptr<DialogLine> copy;
        mElems.Add(ExchangeElem{to->NewLine(line, &copy), ExchangeElem::eLine});
        copy->mParentUID = mUID;
    }
}

void DialogExchange::TakeEntriesFrom(DialogExchange& source)
{
    if (&source == this)
        return;
    RemoveChildren();
    DialogResource* from = source.GetOwner();
    for (const ExchangeElem& elem : source.mElems) {
        if (elem.mType != ExchangeElem::eLine) {
            mElems.Add(elem);
            continue;
        }
        // Lines are copied under new ids in this exchange's resource instead of moving the old ids
        // over. A null line adds nothing, and AddLine appends, so the order of the entries is
        // kept.
        AddLineCopy(from ? from->GetResLine(elem.mID) : Ptr<DialogLine>());
    }
    mNotes = source.mNotes;
    // This has to come last: it removes the source's lines from their resource and deletes its
    // notes, which the steps above still read.
    source.RemoveChildren();
}
