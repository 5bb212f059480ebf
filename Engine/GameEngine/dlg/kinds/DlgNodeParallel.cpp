/*
 * Sets up a node that embeds one child set and makes it reachable: both constructors register it
 * under "pelements" and GetChildSets hands it out. The descriptions list the node part, the set
 * and the criteria.
 */
#include "dlg/kinds/DlgNodeParallel.h"

MetaClassDescription* DlgNodeParallel::PElement::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChild;
    return DescribeDlgBasePart<PElement, DlgChild>(description, &sChild, "Baseclass_DlgChild");
}

DlgNodeParallel::DlgNodeParallel()
{
    RegisterChildSet(Symbol("pelements"), Ptr<DlgChildSet>(&mPElements));
}

DlgNodeParallel::DlgNodeParallel(const DlgNodeParallel& other)
    : DlgNodeKind(other), mPElements(other.mPElements), mElemUseCriteria(other.mElemUseCriteria)
{
    // Registers this copy's own mPElements, whose address differs from the one in other.
    RegisterChildSet(Symbol("pelements"), Ptr<DlgChildSet>(&mPElements));
}

int DlgNodeParallel::GetChildSets(DCArray<Ptr<DlgChildSet>>& out)
{
    // Appends to what the caller already gathered, and the result counts that too: an out holding
    // 2 sets gives 3.
    out.Add(Ptr<DlgChildSet>(&mPElements));
    return out.GetSize();
}

MetaClassDescription* DlgNodeParallel::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mPElements", DlgMemberOffset(&DlgNodeParallel::mPElements), 0x20,
         &::GetMetaClassDescription<DlgChildSetElement>},
        {"mElemUseCriteria", DlgMemberOffset(&DlgNodeParallel::mElemUseCriteria), 0x20,
         &::GetMetaClassDescription<DlgNodeCriteria>},
    };
    DescribeDlgBasePart<DlgNodeParallel, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMembers(sMembers, kRows);
    return description;
}
