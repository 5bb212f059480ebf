/*
 * Shows that one node whose object state fails makes the whole dialog's state fail, without
 * stopping the visit to the nodes after it. A value type with a failing, counting operation is
 * placed in a test-only marker node, and two such markers are added to an otherwise good dialog.
 * The static counter is the only shared state and is reset just before the measured run.
 */
#include <gtest/gtest.h>

#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "meta/MetaOperationRequests.h"

namespace dlg_test {
namespace {

// A value whose object state cannot be taken; it counts the tries.
struct UnstatedValue {
    static inline int sTries = 0;
    static MetaOpResult ObjectState(void*, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        ++sTries;
        return eMetaOp_Fail;
    }
    static const char* GetMetaTypeName() { return "DlgTestUnstatedValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        // Static because the description goes on referring to the operation after this function
        // returns.
        static MetaOperationDescription sOperation;
        description->InstallSpecializedOperation(&sOperation, eMetaOpObjectState, &ObjectState);
        return description;
    }
};

// A marker holding such a value, so its object state does not answer 1.
class UnstatedMarker : public DlgNodeMarker {
public:
    MetaClassDescription* GetMetaClassDescription() const override
    {
        // The leading :: is needed: inside the class the unqualified name finds this member
        // function and hides the global template.
        return ::GetMetaClassDescription<UnstatedMarker>();
    }
    static const char* GetMetaTypeName() { return "DlgTestUnstatedMarker"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        // Two entries for the two rows below; a further row needs a further entry here.
        static MetaMemberDescription sMembers[2];
        DescribeDlgKind<UnstatedMarker>(description);
        const MetaMemberRow rows[] = {
            {"Baseclass_DlgNodeMarker", DlgBaseOffset<UnstatedMarker, DlgNodeMarker>(), eMetaMember_BaseClass,
             &::GetMetaClassDescription<DlgNodeMarker>},
            {"mValue", MetaMemberOffset(&UnstatedMarker::mValue), 0, &::GetMetaClassDescription<UnstatedValue>},
        };
        description->AddMembers(sMembers, rows);
        return description;
    }

    UnstatedValue mValue;
};

MetaOpResult ObjectState(Dlg& dlg)
{
    ObjectStateAccumulator state;
    return PerformMetaOperation(&dlg, GetMetaClassDescription<Dlg>(), nullptr, eMetaOpObjectState,
                                &MetaOperation_ObjectState, &state);
}

class DlgObjectStateTest : public DlgTest {};

TEST_F(DlgObjectStateTest, OneNodeWithoutAStateFailsTheDialogAndTheLaterNodesAreStillVisited)
{
    Dlg dlg;
    DlgGraphBuilder(dlg).EveryKind();
    // The baseline: the graph succeeds without the markers, so the later failure comes from them.
    ASSERT_EQ(ObjectState(dlg), eMetaOp_Succeed);

    UnstatedValue::sTries = 0;
    // Nodes come from the tracked heap, as a read makes them.
    for (int i = 0; i < 2; ++i)
        dlg.AddNode(static_cast<UnstatedMarker*>(GetMetaClassDescription<UnstatedMarker>()->New()));
    EXPECT_EQ(ObjectState(dlg), eMetaOp_Fail);
    // Two tries mean the second marker was reached after the first had failed; stopping at the
    // first failure would give 1.
    EXPECT_EQ(UnstatedValue::sTries, 2);
}

} // namespace
} // namespace dlg_test
