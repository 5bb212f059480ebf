/*
 * Keeps lines in a map under ids drawn from the generator base, and describes both parts. Adding a
 * line writes its id twice, as the key and into the line, and the two have to stay equal.
 */
#include "dlg/lines/DlgLineCollection.h"

#include "dlg/ids/DlgDescribe.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

MetaClassDescription* DlgLineCollection::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgLineCollection>();
}

DlgLine* DlgLineCollection::GetLine(int id)
{
    return mLines.Find(id);
}

DlgLine& DlgLineCollection::AddLine()
{
    const int id = NextUniqueID(true);
    // Relies on the id being new: for a key already present this would return the existing line.
    DlgLine& line = mLines[id];
    line.miUniqueID = id;
    return line;
}

void DlgLineCollection::Clear()
{
    mLines.clear();
    Reset();
}

MetaClassDescription* DlgLineCollection::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"Baseclass_UID::Generator", DlgBaseOffset<DlgLineCollection, UID::Generator>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<UID::Generator>},
        {"mLines", DlgMemberOffset(&DlgLineCollection::mLines), 0, &::GetMetaClassDescription<Map<int, DlgLine>>},
    };
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgLineCollection>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}
