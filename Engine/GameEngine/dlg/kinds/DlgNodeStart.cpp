/*
 * Describes the start node to the meta system: the shared node part first, then its output index
 * as an int.
 */
#include "dlg/kinds/DlgNodeStart.h"

MetaClassDescription* DlgNodeStart::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sIndex;
    DescribeDlgNodeFirst<DlgNodeStart>(description)
        ->AddMember(&sIndex, "m_outputIndex", DlgMemberOffset(&DlgNodeStart::m_outputIndex), 0,
                    &::GetMetaClassDescription<int>);
    return description;
}
