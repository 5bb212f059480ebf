/*
 * Keeps one record per dialog, found by walking the array and comparing handles, and describes the
 * map and its records to the meta system so that they can be stored by member. RebuildIDSet goes
 * through FindOrAddIDSet, so a dialog without a record gains one there.
 */
#include "dlg/localization/LanguageLookupMap.h"

#include "meta/ContainerDescriptions.h"

MetaClassDescription* LanguageLookupMap::DlgIDSet::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mIDRange", MetaMemberOffset(&DlgIDSet::mIDRange), 0, &::GetMetaClassDescription<TRange<ULong32>>},
        {"mAdditionalIDs", MetaMemberOffset(&DlgIDSet::mAdditionalIDs), 0, &::GetMetaClassDescription<Set<ULong32>>},
        {"mhDlg", MetaMemberOffset(&DlgIDSet::mhDlg), 0, &::GetMetaClassDescription<Handle<Dlg>>},
    };
    description->mLifecycle = &MetaLifecycle<DlgIDSet>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* LanguageLookupMap::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mIDSets", MetaMemberOffset(&LanguageLookupMap::mIDSets), 0, &::GetMetaClassDescription<DCArray<DlgIDSet>>},
    };
    description->mExtension = "llm";
    description->mLifecycle = &MetaLifecycle<LanguageLookupMap>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

Handle<LanguageLookupMap> LanguageLookupMap::GetHandle()
{
    return Handle<LanguageLookupMap>(kResourceName);
}

// The result points into mIDSets, not at the local that was added, so the caller's changes stay in
// the map. Use it before the array changes again, as adding may move the records.
LanguageLookupMap::DlgIDSet* LanguageLookupMap::FindOrAddIDSet(const Handle<Dlg>& dlg, bool create)
{
    for (int i = 0; i < mIDSets.GetSize(); ++i)
        if (mIDSets[i].mhDlg == dlg)
            return &mIDSets[i];
    if (!create)
        return nullptr;
    DlgIDSet added;
    added.mhDlg = dlg;
    mIDSets.Add(added);
    return &mIDSets[mIDSets.GetSize() - 1];
}

void LanguageLookupMap::RebuildIDSet(const Handle<Dlg>& dlg)
{
    DlgIDSet* set = FindOrAddIDSet(dlg, true);
    // A record that was already there is emptied in place and keeps its position, so ids from an
    // earlier state do not linger.
    set->mAdditionalIDs.clear();
    set->mIDRange = TRange<ULong32>{};
    set->mhDlg = dlg;
    // The embedded database holds no line until localization arrives, so
    // the record keeps its empty range and set.
    (void)dlg.GetObject();
}
