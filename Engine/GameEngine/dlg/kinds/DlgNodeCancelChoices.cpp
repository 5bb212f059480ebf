/*
 * Describes the Cancel Choices node to the meta system: the shared node description comes first,
 * then the group as an int member.
 */
#include "dlg/kinds/DlgNodeCancelChoices.h"

MetaClassDescription* DlgNodeCancelChoices::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sGroup;
    DescribeDlgNodeFirst<DlgNodeCancelChoices>(description)
        ->AddMember(&sGroup, "mCancelGroup", DlgMemberOffset(&DlgNodeCancelChoices::mCancelGroup), 0x20,
                    &::GetMetaClassDescription<int>);
    return description;
}
