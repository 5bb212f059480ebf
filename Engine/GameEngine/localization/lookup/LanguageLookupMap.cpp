/*
 * Finds the dialog that holds a line id. FindDlgOfLine first rules out a missing map without
 * loading it, then asks the loaded map through FindDlgIndexed. A set ties one dialog to a range of
 * ids plus single ones, and RebuildIDSet fills it from the dialog's database. FindDlg walks the
 * sets directly, while FindDlgIndexed works for nonzero ids on an index built at first use; both
 * prefer a loaded dialog to an unloaded one.
 */
#include "localization/lookup/LanguageLookupMap.h"

#include <algorithm>

#include "dlg/localization/LanguageDB.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/MissingResources.h"
#include "resource/ObjCacheMgr.h"

Handle<LanguageLookupMap> LanguageLookupMap::GetHandle()
{
    return Handle<LanguageLookupMap>(kResourceName);
}

Handle<LanguageLookupMap> GetLanguageLookupMap()
{
    return LanguageLookupMap::GetHandle();
}

namespace {

// The map found missing (or failing to load): most projects have none, and
// every line lookup asks.
MissingResources gMissingMap;

// There is one map, so 0 serves as its key. Once it is known there, FindDlgOfLine returns at its
// first test.
Handle<Dlg> RememberMissing()
{
    gMissingMap.Remember(0);
    return Handle<Dlg>();
}

} // namespace

Handle<Dlg> LanguageLookupMap::FindDlgOfLine(uint32_t id)
{
    if (gMissingMap.Knows(0))
        return Handle<Dlg>();
    const Handle<LanguageLookupMap> handle = GetHandle();
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (!record)
        return Handle<Dlg>();
    // Most projects have no map: find that out without a load, which would
    // print its failure on every start.
    if (handle.HasLoadFailed())
        return RememberMissing();
    // CheckExists is asked only when the map is neither loaded nor flagged as existing.
    if (!handle.IsLoaded() && !record->HasFlag(HandleObjectInfo::eExists) && !record->CheckExists())
        return RememberMissing();
    const LanguageLookupMap* map = handle.GetObject();
    return map ? map->FindDlgIndexed(id) : Handle<Dlg>();
}

LanguageLookupMap::DlgIDSet* LanguageLookupMap::FindOrAddIDSet(const Handle<Dlg>& dlg, bool create)
{
    for (DlgIDSet& set : mIDSets)
        if (set.mhDlg == dlg)
            return &set;
    if (!create)
        return nullptr;
    DlgIDSet* added = mIDSets.AddDefault(4);
    if (added)
        added->mhDlg = dlg;
    return added;
}

void LanguageLookupMap::RebuildIDSet(const Handle<Dlg>& dlg)
{
    DlgIDSet* set = FindOrAddIDSet(dlg, true);
    if (!set)
        return;
    // Emptied before the dialog is looked at, so one that is gone or has no database does not keep
    // its former ids.
    set->mAdditionalIDs.clear();
    set->mIDRange = TRange<ULong32>{};
    set->mhDlg = dlg;
    Dlg* dialog = dlg.GetObject();
    LanguageDB* db = dialog ? dialog->GetLangDB() : nullptr;
    if (!db)
        return;
    DCArray<TRange<ULong32>> ranges;
    db->BuildIDRanges(ranges, false);
    // The set has room for one range, the first; ids from CollectIDs are matched one by one.
    if (ranges.GetSize() > 0)
        set->mIDRange = ranges[0];
    db->CollectIDs(set->mAdditionalIDs, true);
}

Handle<Dlg> LanguageLookupMap::FindDlg(uint32_t id) const
{
    Handle<Dlg> found;
    for (const DlgIDSet& set : mIDSets) {
        if (!set.mIDRange.Contains(ULong32(id)))
            continue;
        // A match in an unloaded dialog is only remembered while the walk goes on for a loaded
        // one. If sets 0 and 2 both hold id 7 and neither dialog is loaded, set 2's is returned,
        // as the last match wins.
        found = set.mhDlg;
        if (found.IsLoaded())
            return found;
    }
    for (const DlgIDSet& set : mIDSets) {
        if (!set.mAdditionalIDs.count(ULong32(id)))
            continue;
        found = set.mhDlg;
        if (found.IsLoaded())
            return found;
    }
    return found;
}

Handle<Dlg> LanguageLookupMap::FindDlgIndexed(uint32_t id) const
{
    // Id 0 falls in every empty range: the plain walk answers it.
    if (id == 0)
        return FindDlg(id);
    if (!mbIndexed) {
        mRangedSets.clear();
        mSingleIDs.clear();
        for (int i = 0; i < mIDSets.GetSize(); ++i) {
            const DlgIDSet& set = mIDSets[i];
            // A range whose max is 0 can hold only id 0, answered above, and an inverted one holds
            // nothing, so both stay out.
            if (uint32_t(set.mIDRange.max) != 0 && !(set.mIDRange.max < set.mIDRange.min))
                mRangedSets.push_back(i);
            for (const ULong32& single : set.mAdditionalIDs)
                mSingleIDs.emplace_back(uint32_t(single), i);
        }
        // Pairs sort by id, then by set position, so sets sharing an id are visited in the same
        // order as in FindDlg.
        std::sort(mSingleIDs.begin(), mSingleIDs.end());
        mbIndexed = true;
    }
    Handle<Dlg> found;
    for (int i : mRangedSets) {
        if (!mIDSets[i].mIDRange.Contains(ULong32(id)))
            continue;
        found = mIDSets[i].mhDlg;
        if (found.IsLoaded())
            return found;
    }
    // Positions start at 0, so (id, 0) lands on the id's first pair. With (5,1), (7,0), (7,2),
    // (9,1), id 7 tries sets 0 and 2 and stops at 9.
    auto at = std::lower_bound(mSingleIDs.begin(), mSingleIDs.end(), std::make_pair(id, 0));
    for (; at != mSingleIDs.end() && at->first == id; ++at) {
        found = mIDSets[at->second].mhDlg;
        if (found.IsLoaded())
            return found;
    }
    return found;
}

MetaClassDescription* LanguageLookupMap::DlgIDSet::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mIDRange", MetaMemberOffset(&DlgIDSet::mIDRange), 0, &GetMetaClassDescription<TRange<ULong32>>},
        {"mAdditionalIDs", MetaMemberOffset(&DlgIDSet::mAdditionalIDs), 0, &GetMetaClassDescription<Set<ULong32>>},
        {"mhDlg", MetaMemberOffset(&DlgIDSet::mhDlg), 0, &GetMetaClassDescription<Handle<Dlg>>},
    };
    description->mLifecycle = &MetaLifecycle<DlgIDSet>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* LanguageLookupMap::DescribeMetaClass(MetaClassDescription* description)
{
    // Only mIDSets is described; the index is derived from it and is no described member.
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mIDSets", MetaMemberOffset(&LanguageLookupMap::mIDSets), 0, &GetMetaClassDescription<DCArray<DlgIDSet>>},
    };
    description->mExtension = "llm";
    description->mLifecycle = &MetaLifecycle<LanguageLookupMap>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}
