/*
 * Describes the Chore node to the meta system, with its three own members ahead of the node base,
 * and installs DlgNode's serialize operation for it.
 */
#include "dlg/kinds/DlgNodeChore.h"

MetaClassDescription* DlgNodeChore::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[4];
    // Row order is the order in which the members are added. The base row stands last to match the
    // stored form, so moving a row changes that form.
    static const MetaMemberRow kRows[4] = {
        {"mChore", MetaMemberOffset(&DlgNodeChore::mChore), 0, &::GetMetaClassDescription<Handle<Chore>>},
        {"mPriority", MetaMemberOffset(&DlgNodeChore::mPriority), 0, &::GetMetaClassDescription<int>},
        {"mLooping", MetaMemberOffset(&DlgNodeChore::mLooping), 0, &::GetMetaClassDescription<bool>},
        {"Baseclass_DlgNode", DlgBaseOffset<DlgNodeChore, DlgNode>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<DlgNode>},
    };
    static MetaOperationDescription sSerialize;
    DescribeDlgKind<DlgNodeChore>(description);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, DlgNode::MetaOperation_Serialize);
    description->AddMembers(sMembers, kRows);
    return description;
}
