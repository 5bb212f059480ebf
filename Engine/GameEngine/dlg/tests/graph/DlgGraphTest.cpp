/*
 * Tests the dialog graph's base classes through small node and child kinds made for the purpose.
 * Children are created through their class descriptions, handed to a child set that then owns
 * them, and followed through storing, searching, copying, id renewal and deletion. A global
 * counter, raised by the child destructor and reset before each test, shows who owned what and
 * when it went. The remaining tests cover the chain context of nodes, the order of described
 * members and the ordering of pointers in sets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/graph/DlgTestKinds.h"
#include "meta/ContainerDescriptions.h"

namespace dlg_test {
namespace {

// Fixture whose fill helper gives each test the same children, with ids 11, 22 and 33 at indexes
// 0, 1 and 2. The set becomes their owner, so tests never delete them by hand. The counter is
// global and earlier tests leave it raised, so it must return to zero before each test for the
// exact counts to hold.
class DlgGraphTest : public DlgTest {
protected:
    // Three children of different kinds, linked to 1001, nothing and 1003.
    static void FillThreeKinds(DlgChildSet& set)
    {
        auto* a = MakeDlgObject<TestChildA>(11);
        a->mLink.GetID() = DlgObjID(1001);
        a->mName = Symbol("first");
        set.AddChild(a);
        auto* b = MakeDlgObject<TestChildB>(22);
        // Differs from the default of 101 that this kind starts with, so reading 7 back proves
        // that the value came from the bytes.
        b->mValue = 7;
        set.AddChild(b);
        auto* c = MakeDlgObject<TestChildC>(33);
        c->mLink.GetID() = DlgObjID(1003);
        set.AddChild(c);
    }
    void SetUp() override { gDeletedChildren = 0; }
};

TEST_F(DlgGraphTest, AChildSetOfThreeKindsRoundTripsWithClassesOrderAndIds)
{
    TestChildSet set;
    FillThreeKinds(set);
    const std::vector<uint8_t> bytes = Write(set);

    TestChildSet read;
    // A child already in the set before the read must be replaced and not kept beside the stored
    // ones.
    read.AddChild(MakeDlgObject<TestChildA>(99));
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    ASSERT_EQ(read.GetNumChildren(), 3);
    // Children are held as DlgChild, so only the description each one returns shows that its own
    // class was created again.
    EXPECT_EQ(read.GetChild(0)->GetMetaClassDescription(), GetMetaClassDescription<TestChildA>());
    EXPECT_EQ(read.GetChild(1)->GetMetaClassDescription(), GetMetaClassDescription<TestChildB>());
    EXPECT_EQ(read.GetChild(2)->GetMetaClassDescription(), GetMetaClassDescription<TestChildC>());
    EXPECT_EQ(read.GetChild(0)->GetID(), DlgObjID(11));
    EXPECT_EQ(read.GetChild(1)->GetID(), DlgObjID(22));
    EXPECT_EQ(read.GetChild(2)->GetID(), DlgObjID(33));
    EXPECT_EQ(read.GetChild(0)->mLink.GetID(), DlgObjID(1001));
    EXPECT_EQ(read.GetChild(0)->mName, Symbol("first"));
    EXPECT_EQ(static_cast<TestChildB*>(read.GetChild(1).get())->mValue, 7);
    // The one deletion is that of child 99. The children of both sets are still alive at this
    // point.
    EXPECT_EQ(gDeletedChildren, 1);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(DlgGraphTest, AStoredChildOfAnUnknownClassFailsTheReadWithOneLine)
{
    TestChildSet set;
    FillThreeKinds(set);
    std::vector<uint8_t> bytes = Write(set);
    // A set holding only an equal first child is written to the same bytes as the start of the
    // full set. Its length is therefore the offset at which the second child begins, with its
    // eight-byte class symbol. The id, link and name are repeated so that the two first children
    // agree.
    TestChildSet first;
    first.AddChild(MakeDlgObject<TestChildA>(11));
    first.GetChild(0)->mLink.GetID() = DlgObjID(1001);
    first.GetChild(0)->mName = Symbol("first");
    const uint64_t unknown = 0xFEEDFACE12345678ull;
    // Replaces just the class symbol of the second child, so the first child still reads correctly
    // and the failure comes in the middle of the set.
    std::memcpy(bytes.data() + Write(first).size(), &unknown, 8);

    TestChildSet read;
    read.AddChild(MakeDlgObject<TestChildA>(99));
    bool failed = false;
    Read(read, bytes, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(read.GetNumChildren(), 0);
    // Counts child 99, which was there before the read, and the first stored child, which was read
    // and then dropped. A failed read leaves the set empty rather than half filled.
    EXPECT_EQ(gDeletedChildren, 2);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Child set in \"\" cannot be read: an object of unknown class feedface12345678."});
}

TEST_F(DlgGraphTest, FindingTheSetOfAChild)
{
    ActionNode node;
    FillThreeKinds(node.mExtras);
    node.mChoices.AddChild(MakeDlgObject<TestChildA>(44));

    // Key and index start with values that cannot be mistaken for a reset, to prove that a failed
    // search writes zero and -1 instead of leaving them alone.
    Symbol key(uint64_t(5));
    int index = 5;
    EXPECT_FALSE(node.FindChildSetContaining(DlgObjID(77), &key, &index));
    EXPECT_EQ(key.mCrc64, 0u);
    EXPECT_EQ(index, -1);

    EXPECT_EQ(node.FindChildSetContaining(DlgObjID(33), &key, &index).get(), &node.mExtras);
    EXPECT_EQ(key, Symbol("extras"));
    EXPECT_EQ(index, 2);
    // Both outputs are optional; a caller that wants only the set passes null for them.
    EXPECT_EQ(node.FindChildSetContaining(DlgObjID(44), nullptr, nullptr).get(), &node.mChoices);
    // Both sets of this node hold DlgChild, so either would fit. The first entry of mChildSets
    // wins, and the test asks the table for it rather than assuming which set that is.
    EXPECT_EQ(node.FindChildSetHoldingClass(GetMetaClassDescription<DlgChild>()).get(),
              node.mChildSets.begin()->second.get());
    EXPECT_EQ(node.FindChildByName(Symbol("first")).get(), node.mExtras.GetChild(0).get());
    EXPECT_FALSE(node.FindChildByName(Symbol("nobody")));
    EXPECT_EQ(node.mExtras.FindChildLinkingTo(DlgObjID(1003)).get(), node.mExtras.GetChild(2).get());

    DCArray<DlgObjID> ids;
    // Five ids are the node's own, which comes first, three from the extras and one from the
    // choices.
    EXPECT_EQ(node.CollectChildIDs(ids, true), 5);
    EXPECT_EQ(ids[0], node.GetID());
}

TEST_F(DlgGraphTest, OutgoingIdsAreTheLinkedChildrenThenTheNext)
{
    ActionNode node;
    FillThreeKinds(node.mChoices);
    DCArray<DlgObjID> out;
    // Only the links to 1001 and 1003 count: the second child has no link and the node's next is
    // still unset, and null ids are left out.
    EXPECT_EQ(node.CollectOutgoingIDs(out), 2);
    node.mNext.GetID() = DlgObjID(2000);
    node.mExtras.AddChild(MakeDlgObject<TestChildB>(55));
    node.mExtras.GetChild(0)->mLink.GetID() = DlgObjID(1500);
    DCArray<DlgObjID> more;
    EXPECT_EQ(node.CollectOutgoingIDs(more), 4);
    std::vector<uint64_t> order;
    for (const DlgObjID& id : more)
        order.push_back(id.GetID());
    // The order is the choices, then the extras, then the node's own next, so it follows the order
    // in which GetChildSets hands out the sets.
    EXPECT_THAT(order, testing::ElementsAre(1001u, 1003u, 1500u, 2000u));
}

TEST_F(DlgGraphTest, ACopiedNodeOwnsCopiesOfItsChildren)
{
    {
        // Created through its class description and owned by no set, so both it and its copy have
        // to be deleted explicitly.
        auto* node = MakeDlgObject<ActionNode>(5);
        FillThreeKinds(node->mChoices);
        node->mName = Symbol("hub");
        node->mNext.GetID() = DlgObjID(6);
        ActionNode* copy =
            static_cast<ActionNode*>(CopyDlgObject(node->GetObjectAddress(), GetMetaClassDescription<ActionNode>()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetID(), DlgObjID(5));
        EXPECT_EQ(copy->mName, Symbol("hub"));
        EXPECT_EQ(copy->mNext.GetID(), DlgObjID(6));
        ASSERT_EQ(copy->mChoices.GetNumChildren(), 3);
        EXPECT_NE(copy->mChoices.GetChild(0).get(), node->mChoices.GetChild(0).get());
        EXPECT_EQ(copy->mChoices.GetChild(1)->GetID(), DlgObjID(22));
        // The copy's table refers to its own sets.
        EXPECT_EQ(copy->FindChildSetContaining(DlgObjID(22), nullptr, nullptr).get(), &copy->mChoices);
        // Two entries and not four: the copy does not keep the original's entries beside its own.
        EXPECT_EQ(copy->mChildSets.size(), 2u);
        DeleteDlgObject(node);
        // Deleting the original takes only its own three children along. If the copy shared them,
        // the lookup of child 33 below would touch a deleted object.
        EXPECT_EQ(gDeletedChildren, 3);
        EXPECT_EQ(copy->mChoices.GetChild(2)->GetID(), DlgObjID(33));
        DeleteDlgObject(copy);
    }
    EXPECT_EQ(gDeletedChildren, 6);
}

TEST_F(DlgGraphTest, CreationSettlesTheChainContextFromTheClassFlags)
{
    // A node's type must agree with the type required by both of its links, so the three fields
    // are checked together.
    auto check = [](DlgNode& node, int type) {
        node.OnCreated();
        EXPECT_EQ(node.mChainContextTypeID, type);
        EXPECT_EQ(node.mPrev.mRequiredCCType, type);
        EXPECT_EQ(node.mNext.mRequiredCCType, type);
    };
    ActionNode action;
    check(action, DlgNodeLink::eAction);
    DataNode data;
    check(data, DlgNodeLink::eData);
    PlainNode plain;
    check(plain, DlgNodeLink::eUnspecified);

    // A settled type cannot be changed: the action node refuses data and keeps its type, though
    // asking for the type it already has succeeds. Only an unspecified node takes on a new type,
    // and it passes that type to both links.
    EXPECT_FALSE(action.TrySetChainContextType(DlgNodeLink::eData));
    EXPECT_EQ(action.mChainContextTypeID, DlgNodeLink::eAction);
    EXPECT_TRUE(action.TrySetChainContextType(DlgNodeLink::eAction));
    EXPECT_TRUE(plain.TrySetChainContextType(DlgNodeLink::eData));
    EXPECT_EQ(plain.mChainContextTypeID, DlgNodeLink::eData);
    EXPECT_EQ(plain.mPrev.mRequiredCCType, DlgNodeLink::eData);
    EXPECT_EQ(plain.mNext.mRequiredCCType, DlgNodeLink::eData);
}

TEST_F(DlgGraphTest, TheChildOwnerIsNamedOnlyByTheFirstNodeOfAChain)
{
    PlainNode node;
    // The same previous link is read in two ways. Without the flag it yields no owner; with
    // eFirstOfChildChain set, its id is that of the child owning the chain.
    node.mPrev.GetID() = DlgObjID(8);
    EXPECT_TRUE(node.GetChildOwnerID().IsNull());
    node.mFlags.Set(DlgNode::eFirstOfChildChain);
    EXPECT_EQ(node.GetChildOwnerID(), DlgObjID(8));
}

TEST_F(DlgGraphTest, RenewingIdsRenewsChildrenButNeverLinks)
{
    TestChildSet set;
    FillThreeKinds(set);
    EXPECT_EQ(PerformMetaOperation(&set, GetMetaClassDescription<TestChildSet>(), nullptr, eMetaOpResetDlgObjIDs,
                                   &MetaOperation_ResetDlgObjIDs, nullptr),
              eMetaOp_Succeed);
    EXPECT_NE(set.GetChild(0)->GetID(), DlgObjID(11));
    EXPECT_FALSE(set.GetChild(0)->GetID().IsNull());
    // Links refer to nodes outside the set, whose ids are not renewed here, so changing them would
    // break the connection.
    EXPECT_EQ(set.GetChild(0)->mLink.GetID(), DlgObjID(1001));
    EXPECT_EQ(set.GetChild(2)->mLink.GetID(), DlgObjID(1003));

    DlgObjID copied;
    MetaClassDescription* child = GetMetaClassDescription<DlgChild>();
    ASSERT_TRUE(child->GetOperation(eMetaOpThirtySix));
    // Called directly on the description, with the id returned through the last argument. The
    // assertion before it matters because the result of GetOperation is called as a function
    // pointer.
    child->GetOperation(eMetaOpThirtySix)(set.GetChild(1).get(), child, nullptr, &copied);
    EXPECT_EQ(copied, set.GetChild(1)->GetID());
}

TEST_F(DlgGraphTest, TheBasesListTheirStoredMembersInOrder)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgNode>()),
                testing::ElementsAre("Baseclass_DlgObjIDOwner", "Baseclass_DlgVisibilityConditionsOwner",
                                     "Baseclass_DlgObjectPropsOwner", "Baseclass_TaskOwner", "mPrev", "mNext", "mName",
                                     "mFlags", "mChainContextTypeID"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgChild>()),
                testing::ElementsAre("Baseclass_DlgChainHead", "mName", "Baseclass_DlgVisibilityConditionsOwner",
                                     "Baseclass_DlgObjectPropsOwner"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgNodeLink>()),
                testing::ElementsAre("Baseclass_DlgObjIDOwner", "mRequiredCCType"));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgChainHead>()),
                testing::ElementsAre("Baseclass_DlgObjIDOwner", "mLink"));
    EXPECT_EQ(GetMetaClassDescription<DlgNode>()->mFlags & 0x8u, 0x8u);
    EXPECT_EQ(GetMetaClassDescription<DlgChild>()->mFlags & 0x8u, 0x8u);

    // A node round-trips through its kind's description, its bases first.
    ActionNode node;
    node.GetID() = DlgObjID(3);
    node.mName = Symbol("hub");
    node.mTaskID = 4;
    node.mNext = DlgNodeLink(DlgObjID(9), DlgNodeLink::eAction);
    FillThreeKinds(node.mChoices);
    ActionNode read;
    EXPECT_EQ(Read(read, Write(node)), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(3));
    EXPECT_EQ(read.mName, Symbol("hub"));
    EXPECT_EQ(read.mTaskID, 4u);
    EXPECT_EQ(read.mNext.GetID(), DlgObjID(9));
    EXPECT_EQ(read.mNext.mRequiredCCType, DlgNodeLink::eAction);
    EXPECT_EQ(read.mChoices.GetNumChildren(), 3);
}

TEST_F(DlgGraphTest, SetsOfChildrenAndChildSetsOrderByCreation)
{
    // Ids are given in creation order and the children are inserted backwards, so ascending ids on
    // the way out can come neither from insertion order nor, reliably, from addresses.
    TestChildSet set;
    for (int i = 0; i < 20; ++i)
        set.AddChild(MakeDlgObject<TestChildA>(uint64_t(i)));
    Set<Ptr<DlgChild>> children;
    for (int i = 19; i >= 0; --i)
        children.insert(set.GetChild(i));
    int expected = 0;
    for (const Ptr<DlgChild>& child : children)
        EXPECT_EQ(child->GetID(), DlgObjID(uint64_t(expected++)));

    ActionNode node;
    Set<Ptr<DlgChildSet>> sets;
    EXPECT_EQ(node.CollectChildSets(sets), 2);
    // The choices come first because they are declared, and so constructed, before the extras in
    // the node.
    EXPECT_EQ(sets.begin()->get(), &node.mChoices);
}

} // namespace
} // namespace dlg_test
