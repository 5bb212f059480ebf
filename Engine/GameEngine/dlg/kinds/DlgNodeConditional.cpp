/*
 * Implements the Conditional node and describes it and its case class to the meta system. The node
 * holds one child set by value, and both constructors register it as "cases".
 */
#include "dlg/kinds/DlgNodeConditional.h"

MetaClassDescription* DlgConditionalCase::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChild;
    return DescribeDlgBasePart<DlgConditionalCase, DlgChild>(description, &sChild, "Baseclass_DlgChild");
}

DlgNodeConditional::DlgNodeConditional()
{
    RegisterChildSet(Symbol("cases"), Ptr<DlgChildSet>(&mCases));
}

// Copying the set does not register it: the copy must enter the address of its own mCases, or the
// name would not lead there.
DlgNodeConditional::DlgNodeConditional(const DlgNodeConditional& other) : DlgNodeKind(other), mCases(other.mCases)
{
    RegisterChildSet(Symbol("cases"), Ptr<DlgChildSet>(&mCases));
}

int DlgNodeConditional::GetChildSets(DCArray<Ptr<DlgChildSet>>& out)
{
    out.Add(Ptr<DlgChildSet>(&mCases));
    return out.GetSize();
}

// The node base is added before the cases.
MetaClassDescription* DlgNodeConditional::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sCases;
    DescribeDlgBasePart<DlgNodeConditional, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMember(&sCases, "mCases", MetaMemberOffset(&DlgNodeConditional::mCases), 0x20,
                           &::GetMetaClassDescription<DlgChildSetConditionalCase>);
    return description;
}
