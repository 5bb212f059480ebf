/*
 * Checks the contexts that decide which nodes may stand in a chain: their lookup by type, the
 * criteria they build, the nodes they allow, and the walk back to a chain's first node. The
 * fixture builds one dialog with two chains, wraps it in a handle and registers the contexts for
 * each test, then clears them again. Tests reach the refusing cases by changing a node's chain
 * type or its previous link, or by passing an unknown id or an empty handle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dlg/chains/DlgNodeChainContext.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"

namespace {

using dlg_test::Id;

// An action chain S (Start) -> SC (Script) -> J (Jump) and a data chain
// holding T (Text), with the contexts registered.
class DlgNodeChainContextTest : public dlg_test::DlgTest {
protected:
    void SetUp() override
    {
        dlg_test::DlgGraphBuilder build(mDlg);
        DlgFolder& folder = build.Folder("F", "folder");
        build.Head<DlgFolderChild>(folder, "FC", "S");
        build.Head<DlgFolderChild>(folder, "FD", "T");
        build.Node<DlgNodeStart>("S", "FC", true).mChainContextTypeID = 2;
        // SC keeps the chain type its class starts with; S and J are given 2, the action context's
        // type.
        build.Node<DlgNodeScript>("SC", "S");
        build.Node<DlgNodeJump>("J", "SC").mChainContextTypeID = 2;
        build.Node<DlgNodeText>("T", "FD", true).mChainContextTypeID = 3;
        // Runs after the last node is added, so that the table is built from the finished graph.
        mDlg.RebuildParentTable();
        mHandle = Handle<Dlg>(HandleObjectInfo::Create(String("chains.dlog"), GetMetaClassDescription<Dlg>(), &mDlg));
        DlgNodeChainContext::RegisterContexts();
    }
    void TearDown() override { DlgNodeChainContext::ClearContexts(); }

    static uint32_t CriteriaFlags(DlgNodeChainContext& context, const Handle<Dlg>& dlg, const DlgObjID& id)
    {
        DlgNodeCriteria criteria;
        context.GetNodeCriteria(criteria, dlg, id);
        // Checked on each call, so a test that compares flags also checks the default result.
        EXPECT_EQ(criteria.mDefaultResult.mVal, DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass);
        return criteria.mClassFlags.mFlags;
    }

    // The handle is made on this object's address. Declared first, the dialog is destroyed after
    // the handle.
    Dlg mDlg;
    Handle<Dlg> mHandle;
};

TEST_F(DlgNodeChainContextTest, ContextsAreRegisteredByTypeAndNeverForwardToThemselves)
{
    for (int type : {1, 2, 3})
        ASSERT_NE(DlgNodeChainContext::GetContext(type), nullptr);
    EXPECT_EQ(DlgNodeChainContext::GetContext(4), nullptr);
    // Asked for its own type, a context gives null, so a forwarded question cannot come straight
    // back to it.
    EXPECT_EQ(DlgNodeChainContext::GetContext(2)->GetOtherContext(2), nullptr);
    EXPECT_EQ(DlgNodeChainContext::GetChainContextTypeID(mHandle, Id("J")), 2);
    EXPECT_EQ(DlgNodeChainContext::GetChainContextTypeID(mHandle, Id("T")), 3);
    // An unknown node and an empty handle both fall back to type 1, the unspecified context.
    EXPECT_EQ(DlgNodeChainContext::GetChainContextTypeID(mHandle, Id("nowhere")), 1);
    EXPECT_EQ(DlgNodeChainContext::GetChainContextTypeID(Handle<Dlg>(), Id("J")), 1);
}

TEST_F(DlgNodeChainContextTest, EachContextBuildsItsCriteria)
{
    DlgNodeChainContext& unspecified = *DlgNodeChainContext::GetContext(1);
    // The two typed contexts ignore the node they are given: action answers 0xB even for T of the
    // data chain, and data answers 0xE even for J with no dialog.
    EXPECT_EQ(CriteriaFlags(*DlgNodeChainContext::GetContext(2), mHandle, Id("T")), 0xBu);
    EXPECT_EQ(CriteriaFlags(*DlgNodeChainContext::GetContext(3), Handle<Dlg>(), Id("J")), 0xEu);
    // The unspecified context goes by the node's own type: J has 2 and gives 0xB, T has 3 and
    // gives 0xE. Where no node is found the answer is 0xF, the bits of both together.
    EXPECT_EQ(CriteriaFlags(unspecified, mHandle, Id("J")), 0xBu);
    EXPECT_EQ(CriteriaFlags(unspecified, mHandle, Id("T")), 0xEu);
    EXPECT_EQ(CriteriaFlags(unspecified, mHandle, Id("nowhere")), 0xFu);
    EXPECT_EQ(CriteriaFlags(unspecified, mHandle, DlgObjID::GetNullID()), 0xFu);
    DlgNodeCriteria insert;
    unspecified.GetInsertCriteria(mHandle, Id("J"), insert);
    EXPECT_EQ(insert.mClassFlags.mFlags, 0xBu);
    // With an empty handle J cannot be looked up, so the criteria are as wide as for an unknown
    // node.
    unspecified.GetInsertCriteriaAfter(Handle<Dlg>(), Id("J"), insert);
    EXPECT_EQ(insert.mClassFlags.mFlags, 0xFu);
}

TEST_F(DlgNodeChainContextTest, NodesAllowedByTheActionContext)
{
    DlgNodeChainContext& action = *DlgNodeChainContext::GetContext(2);
    struct Case {
        const char* node;
        int chainType;
        bool allowed;
    };
    // The script node passes even with the data type 3. The jump follows its type: 2 and 1 pass, 3
    // does not.
    const Case cases[] = {
        {"SC", 3, true}, {"J", 2, true}, {"J", 1, true}, {"J", 3, false}, {"T", 3, false}, {"nowhere", 2, false},
    };
    for (const Case& c : cases) {
        // Each case sets the type it needs, so the change made by the case before does not matter.
        // "nowhere" has no node to change.
        if (DlgNode* node = mDlg.FindByID(Id(c.node)))
            node->mChainContextTypeID = c.chainType;
        EXPECT_EQ(action.IsNodeAllowed(mHandle, Id(c.node)), c.allowed) << c.node << " " << c.chainType;
        EXPECT_EQ(action.CanPlaceNode(mHandle, Id("S"), Id(c.node)), c.allowed) << c.node;
    }
    DlgNodeChainContext& unspecified = *DlgNodeChainContext::GetContext(1);
    EXPECT_FALSE(unspecified.IsNodeAllowed(mHandle, Id("nowhere")));
    // An unknown node is refused as the one to place, but as the neighbour to place after it sets
    // no limit.
    EXPECT_TRUE(unspecified.CanPlaceNodeAfter(mHandle, Id("nowhere"), Id("T")));
}

TEST_F(DlgNodeChainContextTest, ChainsAreValidatedNodeByNode)
{
    EXPECT_TRUE(DlgNodeChainContext::GetContext(2)->ValidateChain(mHandle, Id("J")));
    EXPECT_FALSE(DlgNodeChainContext::GetContext(3)->ValidateChain(mHandle, Id("J")));
    EXPECT_TRUE(DlgNodeChainContext::GetContext(3)->ValidateChain(mHandle, Id("T")));
    EXPECT_TRUE(DlgNodeChainContext::GetContext(1)->ValidateChain(mHandle, Id("T")));
    // The context that accepts J's chain above refuses it when there is no dialog to look in.
    EXPECT_FALSE(DlgNodeChainContext::GetContext(2)->ValidateChain(Handle<Dlg>(), Id("J")));
}

TEST_F(DlgNodeChainContextTest, FirstInChainAndItsBadChainsAndCycles)
{
    DlgNode* first = nullptr;
    ASSERT_TRUE(DlgNodeChainContext::GetFirstInChain(mHandle, Id("S"), &first));
    EXPECT_EQ(first, mDlg.FindByID(Id("S")));
    ASSERT_TRUE(DlgNodeChainContext::GetFirstInChain(mHandle, Id("J"), &first));
    EXPECT_EQ(first, mDlg.FindByID(Id("S")));
    // An unknown starting node is a plain no: the result pointer is reset to null and nothing is
    // printed, unlike the broken link below.
    EXPECT_FALSE(DlgNodeChainContext::GetFirstInChain(mHandle, Id("nowhere"), &first));
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(Texts().empty());

    // J is found and leads back to SC, whose own previous node does not exist, so the walk breaks
    // in the middle of the chain.
    mDlg.FindByID(Id("SC"))->mPrev = DlgNodeLink(Id("gone"), DlgNodeLink::eUnspecified);
    EXPECT_FALSE(DlgNodeChainContext::GetFirstInChain(mHandle, Id("J"), &first));
    EXPECT_THAT(Texts(), testing::ElementsAre("Error in DlgNodeChainContext::GetFirstInChain - bad chain"));

    // SC and J name each other as their previous node: the walk ends.
    mCapture.Clear();
    mDlg.FindByID(Id("SC"))->mPrev = DlgNodeLink(Id("J"), DlgNodeLink::eUnspecified);
    EXPECT_FALSE(DlgNodeChainContext::GetFirstInChain(mHandle, Id("J"), &first));
    EXPECT_FALSE(DlgNodeChainContext::GetContext(2)->ValidateChain(mHandle, Id("J")));
    // Two messages for the two calls on the looped chain. The message of the broken link was
    // dropped by the Clear above; without that there would be three.
    EXPECT_EQ(Texts().size(), 2u);
}

} // namespace
