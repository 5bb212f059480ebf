/*
 * Describes the logic node to the meta system: the shared node part first, then the embedded rule.
 */
#include "dlg/kinds/DlgNodeLogic.h"

MetaClassDescription* DlgNodeLogic::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sRule;
    DescribeDlgNodeFirst<DlgNodeLogic>(description)
        ->AddMember(&sRule, "mRule", DlgMemberOffset(&DlgNodeLogic::mRule), 0, &::GetMetaClassDescription<Rule>);
    return description;
}
