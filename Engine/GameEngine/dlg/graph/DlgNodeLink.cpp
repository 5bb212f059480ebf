/*
 * Describes two id-owning classes to the meta system: a link, whose inherited id names its target,
 * and a chain head, which pairs its own id with such a link. The difference matters when ids are
 * renewed. A link answers that operation itself, while a chain head installs no handler here and
 * leaves it to its members.
 */
#include "dlg/graph/DlgNodeLink.h"

namespace {

// Succeeds without visiting the members, so the base owner's handler is not reached from here.
// That handler would call NewID on the target's id and leave the link pointing at nothing.
MetaOpResult Link_ResetDlgObjIDs(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* DlgNodeLink::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgNodeLink>();
}

MetaClassDescription* DlgNodeLink::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"Baseclass_DlgObjIDOwner", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<DlgObjIDOwner>},
        {"mRequiredCCType", MetaMemberOffset(&DlgNodeLink::mRequiredCCType), 0, &::GetMetaClassDescription<int>},
    };
    static MetaOperationDescription sReset;
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgNodeLink>::kTable;
    description->InstallSpecializedOperation(&sReset, eMetaOpResetDlgObjIDs, Link_ResetDlgObjIDs);
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DlgChainHead::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgChainHead>();
}

MetaClassDescription* DlgChainHead::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"Baseclass_DlgObjIDOwner", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<DlgObjIDOwner>},
        {"mLink", MetaMemberOffset(&DlgChainHead::mLink), 0, &::GetMetaClassDescription<DlgNodeLink>},
    };
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgChainHead>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}
