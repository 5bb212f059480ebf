/*
 * Describes folders and their entries to the meta system, and gives a folder's child set the class
 * its entries are made of. Entries are plain DlgChild objects with no run-time instance of their
 * own.
 */
#include "dlg/resource/DlgFolder.h"

#include <iterator>

MetaClassDescription* DlgFolderChild::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChild;
    return DescribeDlgBasePart<DlgFolderChild, DlgChild>(description, &sChild, "Baseclass_DlgChild");
}

Ptr<DlgChildInstance> DlgFolderChild::CreateInstance(const Ptr<DlgContext>&, const Handle<Dlg>&, DlgNode*,
                                                     const DlgObjID&)
{
    // The empty pointer is the normal answer here, not an error, so a caller must test it before
    // use.
    return Ptr<DlgChildInstance>();
}

MetaClassDescription* DlgFolder::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgFolder>();
}

MetaClassDescription* DlgFolder::GetChildMetaClassDescription() const
{
    // Names the concrete entry class, since the inherited child set is shared with other owners
    // and does not fix it.
    return ::GetMetaClassDescription<DlgFolderChild>();
}

MetaClassDescription* DlgFolder::DescribeMetaClass(MetaClassDescription* description)
{
    const MetaMemberRow members[] = {
        {"Baseclass_DlgObjIDOwner", DlgBaseOffset<DlgFolder, DlgObjIDOwner>(), eMetaMember_BaseClass | 0x20,
         &::GetMetaClassDescription<DlgObjIDOwner>},
        {"Baseclass_DlgChildSet", DlgBaseOffset<DlgFolder, DlgChildSet>(), eMetaMember_BaseClass | 0x20,
         &::GetMetaClassDescription<DlgChildSet>},
        {"Baseclass_TaskOwner", DlgBaseOffset<DlgFolder, TaskOwner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<TaskOwner>},
        {"mName", MetaMemberOffset(&DlgFolder::mName), 0, &::GetMetaClassDescription<Symbol>},
    };
    // Sized from the table above, so a new row needs no other change.
    static MetaMemberDescription sMembers[std::size(members)];
    DescribeDlgKind<DlgFolder>(description);
    description->AddMembers(sMembers, members);
    return description;
}
