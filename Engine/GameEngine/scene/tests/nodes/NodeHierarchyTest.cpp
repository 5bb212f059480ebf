/*
 * Checks the links, transforms, listener notices and lifetime of Node trees. Attaching puts a node
 * first among its parent's children and either keeps its local transform or works out a new one
 * that holds its place in the world; detaching offers the same choice. World transforms are
 * computed on demand, so many tests call GetWorldTransform first to make them valid and then count
 * the notices an edit sends. Refused edits are compared against a TreeSnapshot taken beforehand.
 * The lifetime tests measure the node pool's used bytes before and after.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/memory/TypeBlockPool.h"
#include "scene/tests/NodeTestSupport.h"
#include "support/ConsoleCapture.h"

using namespace node_test;
using velmora_test::ConsoleCapture;

namespace {

// Follows the first-child and next-sibling links, so the result is in list order, with the most
// recently attached child first.
std::vector<Node*> Children(const Node* parent)
{
    std::vector<Node*> children;
    for (Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        children.push_back(child);
    return children;
}

// Every link and local transform of the given nodes.
struct TreeSnapshot {
    struct Entry {
        // The pointers are compared but not followed, and they hold no reference to the nodes.
        Node* parent;
        Node* firstChild;
        Node* prev;
        Node* next;
        Transform local;
        bool operator==(const Entry&) const = default;
    };
    // Entries are matched by position, so two snapshots can be compared only when they list the
    // same nodes in the same order.
    explicit TreeSnapshot(const std::vector<Ptr<Node>>& nodes)
    {
        for (const Ptr<Node>& n : nodes) {
            mEntries.push_back(
                {n->GetParent(), n->GetFirstChild(), n->GetPrevSibling(), n->GetNextSibling(), n->GetLocalTransform()});
        }
    }
    bool operator==(const TreeSnapshot&) const = default;
    std::vector<Entry> mEntries;
};

// root -> a -> b -> c, and root -> sibling.
struct Chain {
    Chain()
    {
        for (Ptr<Node>* n : {&root, &a, &b, &c, &sibling}) {
            *n = Node::Create();
            // A second reference to each node. A test that wants a node destroyed must clear this
            // vector as well as reset the member.
            all.push_back(*n);
        }
        // Each attach goes to the front, so root's children end up as sibling, a.
        a->AttachToParent(root.get(), false);
        b->AttachToParent(a.get(), false);
        c->AttachToParent(b.get(), false);
        sibling->AttachToParent(root.get(), false);
        // Gives root, a, b, c and sibling the local x positions 1 to 5. Nothing is rotated, so
        // world positions are plain sums: c lies at 1 + 2 + 3 + 4 = 10.
        int i = 0;
        for (const Ptr<Node>& n : all)
            n->SetLocalPosition(Vector3(static_cast<float>(++i), 0, 0));
    }
    Ptr<Node> root, a, b, c, sibling;
    std::vector<Ptr<Node>> all;
};

// Bytes of the pool shared by all nodes, so only a difference between two readings tells a test
// anything.
size_t NodeBytesInUse()
{
    return TypeBlockPool<Node>::Get().GetUsedBytes();
}

} // namespace

TEST(NodeHierarchyTest, AttachKeepingTheWorldKeepsPlaceAndGoesFirst)
{
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i) {
        Ptr<Node> oldParent = Node::Create();
        Ptr<Node> newParent = Node::Create();
        Ptr<Node> other = Node::Create();
        Ptr<Node> node = Node::Create();
        for (Node* n : {oldParent.get(), newParent.get(), node.get()}) {
            n->SetLocalRotation(RandomRotation(random));
            n->SetLocalPosition(RandomPoint(random, 4.0f));
        }
        node->AttachToParent(oldParent.get(), false);
        other->AttachToParent(newParent.get(), false);
        const Transform before = node->GetWorldTransform();

        ASSERT_TRUE(node->AttachToParent(newParent.get(), true));
        EXPECT_EQ(node->GetParent(), newParent.get());
        EXPECT_EQ(oldParent->GetFirstChild(), nullptr);
        EXPECT_EQ(Children(newParent.get()), (std::vector<Node*>{node.get(), other.get()}));
        EXPECT_EQ(other->GetPrevSibling(), node.get());
        // Compared with a tolerance, since the new local transform is worked out against the new
        // parent and then combined with it again.
        ExpectNear(node->GetWorldTransform().mTrans, before.mTrans, 1e-5f);
        ExpectSameRotation(node->GetWorldTransform().mRot, before.mRot, 1e-5f);
    }
}

// The quarter turn about Up carries the local (0, 0, 1) to (1, 0, 0), and the parent's position
// adds 10, which gives x = 11.
TEST(NodeHierarchyTest, AttachWithoutKeepingTheWorldKeepsTheLocalTransform)
{
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    parent->SetLocalPosition(Vector3(10, 0, 0));
    parent->SetLocalRotation(Quaternion(Vector3::Up, 1.5707964f));
    node->SetLocalPosition(Vector3(0, 0, 1));
    const Transform local = node->GetLocalTransform();
    CountingListener listener;
    node->AddListener(&listener);
    // Makes the world transform valid, so the attach has something to invalidate and report.
    node->GetWorldTransform();
    ASSERT_TRUE(node->AttachToParent(parent.get(), false));
    EXPECT_EQ(listener.mCalls, 1);
    EXPECT_EQ(node->GetLocalTransform(), local);
    ExpectNear(node->GetWorldTransform().mTrans, Vector3(11, 0, 0), 1e-6f);
}

TEST(NodeHierarchyTest, DetachKeepingTheWorldMakesTheWorldTransformLocal)
{
    std::mt19937 random(5);
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    parent->SetLocalRotation(RandomRotation(random));
    parent->SetLocalPosition(RandomPoint(random, 4.0f));
    node->SetLocalRotation(RandomRotation(random));
    node->SetLocalPosition(RandomPoint(random, 4.0f));
    node->AttachToParent(parent.get(), false);
    const Transform world = node->GetWorldTransform();
    // Invalid on purpose: the detach computes it again under the old parent.
    parent->Invalidate();
    // Added after the Invalidate above, so the one call counted below comes from the detach
    // itself.
    CountingListener listener;
    node->AddListener(&listener);
    node->DetachFromParent(true);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(parent->GetFirstChild(), nullptr);
    // Exact equality, unlike the attach case: the world transform becomes the local one as it
    // stands, with no further arithmetic.
    EXPECT_EQ(node->GetLocalTransform(), world);
    EXPECT_EQ(node->GetWorldTransform(), world);
    EXPECT_EQ(listener.mCalls, 1);
}

// Without a parent there is nothing to undo, so even the cached world transform stays valid and
// the listener hears nothing, whichever way the flag is set.
TEST(NodeHierarchyTest, DetachingARootChangesNothingAndTellsNobody)
{
    Ptr<Node> root = Node::Create();
    root->SetLocalPosition(Vector3(1, 2, 3));
    CountingListener listener;
    root->AddListener(&listener);
    root->GetWorldTransform();
    for (bool keepWorld : {false, true}) {
        root->DetachFromParent(keepWorld);
        EXPECT_EQ(listener.mCalls, 0);
        EXPECT_TRUE(root->IsGlobalTransformValid());
        EXPECT_EQ(root->GetLocalTransform().mTrans, Vector3(1, 2, 3));
    }
}

// b keeps its local x of 3 and, now a root, moves in the world from 6 to 3. c follows from 10 to 3
// + 4 = 7 and is told once too, because its place depends on b.
TEST(NodeHierarchyTest, DetachWithoutKeepingTheWorldKeepsTheLocalTransform)
{
    Chain t;
    t.c->GetWorldTransform();
    CountingListener onB, onC;
    t.b->AddListener(&onB);
    t.c->AddListener(&onC);
    t.b->DetachFromParent(false);
    EXPECT_EQ(onB.mCalls, 1);
    EXPECT_EQ(onC.mCalls, 1);
    EXPECT_EQ(t.b->GetLocalTransform().mTrans, Vector3(3, 0, 0));
    EXPECT_EQ(t.b->GetWorldTransform().mTrans, Vector3(3, 0, 0));
    EXPECT_EQ(t.c->GetWorldTransform().mTrans, Vector3(7, 0, 0));
    EXPECT_EQ(t.a->GetFirstChild(), nullptr);
}

TEST(NodeHierarchyTest, DetachMendsTheSiblingListWhereverTheNodeStands)
{
    // Children listed first, middle, last; each case detaches one of them.
    for (int which = 0; which < 3; ++which) {
        Ptr<Node> parent = Node::Create();
        std::vector<Ptr<Node>> kids;
        for (int i = 0; i < 3; ++i)
            kids.push_back(Node::Create());
        // Attached in reverse because each attach goes to the front; the list then reads 0, 1, 2.
        for (int i = 2; i >= 0; --i)
            kids[i]->AttachToParent(parent.get(), false);
        ASSERT_EQ(Children(parent.get()), (std::vector<Node*>{kids[0].get(), kids[1].get(), kids[2].get()}));
        kids[which]->DetachFromParent(false);
        std::vector<Node*> rest;
        for (int i = 0; i < 3; ++i) {
            if (i != which)
                rest.push_back(kids[i].get());
        }
        // Two children remain, so checking the outer ends for null and the link back from last to
        // first covers the whole list. The detached node must also drop its own sibling links, or
        // it would still point into the list it left.
        EXPECT_EQ(Children(parent.get()), rest) << which;
        EXPECT_EQ(rest.front()->GetPrevSibling(), nullptr);
        EXPECT_EQ(rest.back()->GetNextSibling(), nullptr);
        EXPECT_EQ(rest.back()->GetPrevSibling(), rest.front());
        EXPECT_EQ(kids[which]->GetPrevSibling(), nullptr);
        EXPECT_EQ(kids[which]->GetNextSibling(), nullptr);
    }
}

// A search covers the start node, everything below it, and its later siblings with their subtrees,
// but not earlier siblings. That is why sibling finds "head" under a, while a does not find "hand"
// under sibling. Names match without regard to case, and ContainsNode has the same reach.
TEST(NodeHierarchyTest, FindChildAlsoSearchesBelowLaterSiblings)
{
    Chain t;
    Ptr<Node> below = Node::Create();
    below->mName = Symbol("hand");
    below->AttachToParent(t.sibling.get(), false);
    t.c->mName = Symbol("head");
    // root's children: sibling, a. Started at a (no later sibling) and at
    // sibling (a follows it).
    EXPECT_EQ(t.root->FindChild(Symbol("HAND")), below.get());
    EXPECT_EQ(t.sibling->FindChild(Symbol("head")), t.c.get());
    EXPECT_EQ(t.a->FindChild(Symbol("hand")), nullptr);
    EXPECT_EQ(t.b->FindChild(Symbol("head")), t.c.get());
    EXPECT_EQ(t.root->FindChild(Symbol()), t.root.get());

    EXPECT_TRUE(t.sibling->ContainsNode(t.c.get()));
    EXPECT_FALSE(t.a->ContainsNode(below.get()));
    EXPECT_TRUE(t.a->ContainsNode(t.a.get()));

    // Started at a root: exactly its own subtree.
    Ptr<Node> otherRoot = Node::Create();
    otherRoot->mName = Symbol("elsewhere");
    EXPECT_EQ(t.root->FindChild(Symbol("elsewhere")), nullptr);
    EXPECT_FALSE(t.root->ContainsNode(otherRoot.get()));
}

// The question looks upward only: a node is not outside when it is the asking node or one of its
// ancestors. A descendant therefore counts as outside, as c does for a, and so does null.
TEST(NodeHierarchyTest, IsOutsideIsFalseOnlyForTheNodeAndItsAncestors)
{
    Chain t;
    struct Case {
        Node* from;
        Node* node;
        bool outside;
    } cases[] = {
        {t.c.get(), t.c.get(), false},      {t.c.get(), t.b.get(), false}, {t.c.get(), t.root.get(), false},
        {t.c.get(), t.sibling.get(), true}, {t.a.get(), t.c.get(), true},  {t.root.get(), t.a.get(), true},
        {t.c.get(), nullptr, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.from->IsOutside(k.node), k.outside);
}

// Such an attach would close a loop in the parent links. It has to be refused before anything is
// unlinked or invalidated, which is why the links, the local transforms and c's valid world
// transform are all checked after each try.
TEST(NodeHierarchyTest, AttachingUnderItselfOrADescendantIsRefused)
{
    Chain t;
    t.c->GetWorldTransform();
    const TreeSnapshot before(t.all);
    ConsoleCapture cap;
    struct Case {
        Node* node;
        Node* parent;
    } cases[] = {{t.a.get(), t.a.get()}, {t.a.get(), t.b.get()}, {t.a.get(), t.c.get()}, {t.root.get(), t.c.get()}};
    for (const Case& k : cases) {
        for (bool keepWorld : {false, true}) {
            cap.Clear();
            EXPECT_FALSE(k.node->AttachToParent(k.parent, keepWorld));
            // Exactly one message for each refusal; the capture is cleared before every try so
            // that messages do not add up.
            ASSERT_EQ(cap.Lines().size(), 1u);
            EXPECT_EQ(cap.Lines()[0],
                      (velmora_test::ConsoleLine{
                          0, "", "Node::AttachToParent: refused to attach a node under itself or its descendant"}));
            EXPECT_TRUE(TreeSnapshot(t.all) == before);
            EXPECT_TRUE(t.c->IsGlobalTransformValid());
        }
    }
    cap.Clear();
    EXPECT_FALSE(t.a->AttachToParent(nullptr, true));
    EXPECT_EQ(cap.Text(), "Node::AttachToParent: no parent node given\n");
    EXPECT_TRUE(TreeSnapshot(t.all) == before);
}

// The five nodes are a itself, its child, its grandchild, its parent and null. All are turned down
// with the same message, and the tree stays as it was.
TEST(NodeHierarchyTest, InsertIntermediateWithANodeOfItsOwnLineIsRefused)
{
    Chain t;
    const TreeSnapshot before(t.all);
    ConsoleCapture cap;
    for (Node* node : {t.a.get(), t.b.get(), t.c.get(), t.root.get(), static_cast<Node*>(nullptr)}) {
        cap.Clear();
        EXPECT_FALSE(t.a->InsertIntermediate(node));
        EXPECT_EQ(cap.Text(),
                  "Node::InsertIntermediate: refused a node that is this node, inside its subtree or above it\n");
        EXPECT_TRUE(TreeSnapshot(t.all) == before);
    }
}

// The inserted node leaves its old parent, becomes the only child of node and takes over the
// former children ahead of its own child. Local transforms are kept throughout, so each child
// shifts in the world by the 5 of the inserted node: (0, 2, 0) ends at (5, 2, 0).
TEST(NodeHierarchyTest, InsertIntermediateTakesOverTheChildrenInTheirOrder)
{
    Ptr<Node> node = Node::Create();
    Ptr<Node> elsewhere = Node::Create();
    Ptr<Node> middle = Node::Create();
    Ptr<Node> ownChild = Node::Create();
    std::vector<Ptr<Node>> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(Node::Create());
        kids.back()->SetLocalPosition(Vector3(0, static_cast<float>(i), 0));
    }
    for (int i = 2; i >= 0; --i)
        kids[i]->AttachToParent(node.get(), false);
    middle->AttachToParent(elsewhere.get(), false);
    ownChild->AttachToParent(middle.get(), false);
    middle->SetLocalPosition(Vector3(5, 0, 0));

    ASSERT_TRUE(node->InsertIntermediate(middle.get()));
    EXPECT_EQ(Children(node.get()), std::vector<Node*>{middle.get()});
    EXPECT_EQ(elsewhere->GetFirstChild(), nullptr);
    EXPECT_EQ(Children(middle.get()),
              (std::vector<Node*>{kids[0].get(), kids[1].get(), kids[2].get(), ownChild.get()}));
    EXPECT_EQ(middle->GetLocalTransform().mTrans, Vector3(5, 0, 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kids[i]->GetLocalTransform().mTrans, Vector3(0, static_cast<float>(i), 0));
        EXPECT_EQ(kids[i]->GetWorldTransform().mTrans, Vector3(5, static_cast<float>(i), 0));
    }
}

TEST(NodeHierarchyTest, DestroyingANodeLeavesItsChildrenAsRootsWithTheirLocalTransforms)
{
    const size_t before = NodeBytesInUse();
    {
        Chain t;
        CountingListener onB, onC;
        t.b->AddListener(&onB);
        t.c->AddListener(&onC);
        t.c->GetWorldTransform();
        // Drops the second references, so the reset of b below releases the last one and destroys
        // the node.
        t.all.clear();
        t.b.reset();
        // Four of the chain's five nodes are left. a loses its only child, and c becomes a root
        // that keeps its local x of 4, moving in the world from 10 to 4.
        EXPECT_EQ(NodeBytesInUse(), before + 4 * TypeBlockPool<Node>::Get().GetBlockSize());
        // The listener outlives the node, so the dying node has to clear the listener's pointer to
        // it.
        EXPECT_EQ(onB.GetNode(), nullptr);
        EXPECT_EQ(t.a->GetFirstChild(), nullptr);
        EXPECT_EQ(t.c->GetParent(), nullptr);
        EXPECT_EQ(t.c->GetLocalTransform().mTrans, Vector3(4, 0, 0));
        EXPECT_EQ(t.c->GetWorldTransform().mTrans, Vector3(4, 0, 0));
        EXPECT_EQ(onC.mCalls, 1);
    }
    EXPECT_EQ(NodeBytesInUse(), before);
}

// A root has no parent to be detached from when it dies, so no transform changes and the listener
// is unhooked without a call.
TEST(NodeHierarchyTest, DestroyingARootUnhooksItsListenersWithoutNotice)
{
    Ptr<Node> root = Node::Create();
    CountingListener listener;
    root->AddListener(&listener);
    root->GetWorldTransform();
    root.reset();
    EXPECT_EQ(listener.mCalls, 0);
    EXPECT_EQ(listener.GetNode(), nullptr);
}

TEST(NodeHierarchyTest, ReferenceTakenDuringDestructionDoesNotDestroyTwice)
{
    // Detaching the dying node tells its listener, which takes and drops a
    // reference to it.
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    node->AttachToParent(parent.get(), false);
    node->GetWorldTransform();
    CountingListener listener;
    // The node's count is already zero when this runs. Taking and dropping a reference brings it
    // to zero a second time, which must not start another destruction.
    listener.mpOnCall = [](CountingListener* self) { Ptr<Node> held(self->GetNode()); };
    node->AddListener(&listener);
    const size_t before = NodeBytesInUse();
    node.reset();
    EXPECT_EQ(listener.mCalls, 1);
    // Exactly one block is given back; the parent keeps its own.
    EXPECT_EQ(NodeBytesInUse(), before - TypeBlockPool<Node>::Get().GetBlockSize());
}

TEST(NodeHierarchyTest, CountedPointersKeepTheNodeAlive)
{
    const size_t before = NodeBytesInUse();
    Ptr<Node> a = Node::Create();
    Node* raw = a.get();
    {
        Ptr<Node> b = a;
        EXPECT_EQ(raw->GetRefCount(), 2);
        // Both pointers already hold the same node, so the assignment must leave the count at 2
        // and must not let it fall to zero on the way.
        a = b;
        EXPECT_EQ(raw->GetRefCount(), 2);
        a.reset();
        EXPECT_EQ(raw->GetRefCount(), 1);
    }
    // b held the last reference and ended with the block, so the node is gone and raw must not be
    // used from here on.
    EXPECT_EQ(NodeBytesInUse(), before);
}
