/*
 * Describes the wait node as two base parts in order, the node and then the condition set at its
 * own offset.
 */
#include "dlg/kinds/DlgNodeWait.h"

MetaClassDescription* DlgNodeWait::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sConditions;
    DescribeDlgNodeFirst<DlgNodeWait>(description)
        ->AddMember(&sConditions, "Baseclass_DlgConditionSet", DlgBaseOffset<DlgNodeWait, DlgConditionSet>(),
                    eMetaMember_BaseClass, &::GetMetaClassDescription<DlgConditionSet>);
    return description;
}
