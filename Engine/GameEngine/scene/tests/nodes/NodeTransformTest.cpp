/*
 * Checks how a tree of nodes composes, caches and invalidates world transforms, and how listeners
 * hear about it. A world transform is computed when GetWorldTransform is called and stays valid
 * until a change invalidates it. The notification tests read it before they invalidate, because an
 * already invalid node tells nobody. One randomised test compares the cached results with an
 * independent recursive composition, while the others use small trees built by hand. Several of
 * these change the tree or a listener list from inside a notification, which the walk over
 * listeners and children must survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "scene/tests/NodeTestSupport.h"
#include "support/ConsoleCapture.h"

using namespace node_test;

namespace {

// The composition written out on its own: rotation P.rot x L.rot with the
// parent on the left, translation P.trans + P.rot applied to L.trans.
Transform ReferenceWorld(const Node* node)
{
    // Reads only local transforms and climbs to the root on each call, so a stale cached world
    // transform cannot slip into the expected value.
    const Transform& l = node->GetLocalTransform();
    if (!node->GetParent())
        return l;
    const Transform p = ReferenceWorld(node->GetParent());
    const Quaternion& a = p.mRot;
    const Quaternion& b = l.mRot;
    Transform w;
    w.mRot.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    w.mRot.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    w.mRot.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    w.mRot.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    const Vector3 u(a.x, a.y, a.z);
    // Rotates L.trans by the unit quaternion (u, w) as v + w * t + u x t, with t = 2 * (u x v).
    // For a quarter turn about z, u = (0, 0, 0.707) and w = 0.707: v = (1, 0, 0) gives t = (0,
    // 1.414, 0), then w * t = (0, 1, 0) and u x t = (-1, 0, 0), so the sum is (0, 1, 0). The
    // formula holds only for rotations of length one.
    const Vector3 t = u.Cross(l.mTrans) * 2.0f;
    w.mTrans = p.mTrans + l.mTrans + t * a.w + u.Cross(t);
    return w;
}

void ExpectMatchesReference(Node* node)
{
    const Transform expected = ReferenceWorld(node);
    const Transform actual = node->GetWorldTransform();
    EXPECT_NEAR(actual.mRot.x, expected.mRot.x, 1e-6f);
    EXPECT_NEAR(actual.mRot.y, expected.mRot.y, 1e-6f);
    EXPECT_NEAR(actual.mRot.z, expected.mRot.z, 1e-6f);
    EXPECT_NEAR(actual.mRot.w, expected.mRot.w, 1e-6f);
    ExpectNear(actual.mTrans, expected.mTrans, 1e-6f);
    // A root has nothing to compose with, so its world transform must equal the local one in every
    // byte. This is stricter than comparing floats, where -0 and 0 count as equal.
    if (!node->GetParent()) {
        EXPECT_EQ(std::memcmp(&actual, &node->GetLocalTransform(), sizeof(Transform)), 0);
    }
}

} // namespace

TEST(NodeTransformTest, RandomTreesMatchTheReferenceCompositionThroughChanges)
{
    velmora_test::ConsoleCapture cap;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Each tree has its own fixed seed, so running the same build again repeats the same trees
        // and changes.
        std::mt19937 random(seed);
        std::vector<Ptr<Node>> nodes;
        for (int i = 0; i < 40; ++i) {
            Ptr<Node> node = Node::Create();
            node->SetLocalRotation(RandomRotation(random));
            node->SetLocalPosition(RandomPoint(random, 1.0f));
            // The test on i keeps the first node a root and avoids a modulo by zero. Later nodes
            // stay roots about one time in eight, which gives a forest. A parent is picked among
            // earlier nodes, so node 5 can only go under nodes 0 to 4 and no loop can arise here.
            if (i > 0 && random() % 8 != 0)
                node->AttachToParent(nodes[random() % i].get(), false);
            nodes.push_back(node);
        }
        for (int round = 0; round < 4; ++round) {
            // Reading in shuffled order visits some children before their parents and others
            // after, so the result must not depend on which caches are already filled.
            std::vector<Ptr<Node>> order = nodes;
            std::shuffle(order.begin(), order.end(), random);
            for (const Ptr<Node>& node : order)
                ExpectMatchesReference(node.get());
            // Cached transforms must follow every kind of change.
            for (int change = 0; change < 6; ++change) {
                Node* node = nodes[random() % nodes.size()].get();
                switch (random() % 5) {
                case 0: node->SetLocalPosition(RandomPoint(random, 1.0f)); break;
                case 1: node->SetLocalRotation(RandomRotation(random)); break;
                case 2: node->SetWorldPosition(RandomPoint(random, 1.0f)); break;
                case 3: node->DetachFromParent(random() % 2 != 0); break;
                // The new parent may be the node itself or one of its descendants. The test relies
                // on AttachToParent not closing a loop, since ReferenceWorld would then never
                // reach a root.
                default: node->AttachToParent(nodes[random() % nodes.size()].get(), random() % 2 != 0); break;
                }
            }
        }
    }
}

TEST(NodeTransformTest, NewNodeIsAnInvalidRootWithIdentityTransforms)
{
    Ptr<Node> node = Node::Create();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(node->mName, Symbol());
    // Has to be asked before the first GetWorldTransform, which computes the transform and marks
    // it valid, as the last check shows.
    EXPECT_FALSE(node->IsGlobalTransformValid());
    EXPECT_EQ(node->GetLocalTransform(), Transform());
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetFirstChild(), nullptr);
    EXPECT_EQ(node->GetFirstListener(), nullptr);
    EXPECT_EQ(node->GetAgent(), nullptr);
    EXPECT_EQ(node->GetWorldTransform(), Transform());
    EXPECT_TRUE(node->IsGlobalTransformValid());
}

TEST(NodeTransformTest, WorldSettersPlaceTheNodeInWorldSpace)
{
    std::mt19937 random(7);
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    parent->SetLocalRotation(RandomRotation(random));
    parent->SetLocalPosition(RandomPoint(random, 3.0f));
    node->AttachToParent(parent.get(), false);
    const Vector3 position = RandomPoint(random, 3.0f);
    const Quaternion rotation = RandomRotation(random);
    node->SetWorldPosition(position);
    // Set after the position, so the checks also show that turning the node leaves its world
    // position alone.
    node->SetWorldRotation(rotation);
    // The values pass through the parent's space and back, which costs some rounding, hence a
    // tolerance instead of equality.
    ExpectNear(node->GetWorldTransform().mTrans, position, 1e-5f);
    ExpectSameRotation(node->GetWorldTransform().mRot, rotation, 1e-5f);
}

TEST(NodeTransformTest, SettingPositionThenRotationNotifiesEachListenerOnce)
{
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    Ptr<Node> child = Node::Create();
    node->AttachToParent(parent.get(), false);
    child->AttachToParent(node.get(), false);
    CountingListener onParent, first, second, onChild;
    parent->AddListener(&onParent);
    node->AddListener(&first);
    node->AddListener(&second);
    child->AddListener(&onChild);

    using Setter = void (*)(Node*);
    const Setter setters[] = {
        [](Node* n) {
            n->SetLocalPosition(Vector3(1, 2, 3));
            n->SetLocalRotation(Quaternion(Vector3::Up, 0.5f));
        },
        [](Node* n) {
            // The world setters must not leave the node valid between the two calls, or the second
            // one would notify a second time.
            n->SetWorldPosition(Vector3(3, 2, 1));
            n->SetWorldRotation(Quaternion(Vector3::Left, 0.25f));
        },
    };
    int round = 0;
    for (Setter set : setters) {
        ++round;
        // Reading the deepest node also makes the nodes above it valid. Without this the second
        // round would start with an invalid node and count no new call.
        child->GetWorldTransform();
        set(node.get());
        // Invalidation runs downwards only, so a change to the node never reaches the listener on
        // its parent.
        EXPECT_EQ(onParent.mCalls, 0);
        // The first write invalidates the node and the second finds it invalid, so two writes make
        // one call. Counts add up over the rounds: 1, then 2.
        EXPECT_EQ(first.mCalls, round);
        EXPECT_EQ(second.mCalls, round);
        EXPECT_EQ(onChild.mCalls, round);
        // Invalid already: nobody is told again.
        node->Invalidate();
        child->SetLocalPosition(Vector3(0, 0, 1));
        EXPECT_EQ(first.mCalls, round);
        EXPECT_EQ(onChild.mCalls, round);
    }
}

TEST(NodeTransformTest, InvalidatingAnInvalidNodeVisitsNoChild)
{
    // The parent's listener invalidates the parent again while its child is
    // still valid: were children visited, the child would be told twice.
    Ptr<Node> parent = Node::Create();
    Ptr<Node> child = Node::Create();
    child->AttachToParent(parent.get(), false);
    CountingListener onParent, onChild;
    // The node must count as invalid before its listeners run. Otherwise this nested call would
    // notify the same listener again and recurse without end.
    onParent.mpOnCall = [](CountingListener* self) { self->GetNode()->Invalidate(); };
    parent->AddListener(&onParent);
    child->AddListener(&onChild);
    child->GetWorldTransform();
    parent->Invalidate();
    EXPECT_EQ(onParent.mCalls, 1);
    EXPECT_EQ(onChild.mCalls, 1);
    EXPECT_FALSE(child->IsGlobalTransformValid());
}

TEST(NodeTransformTest, InvalidationTellsListenersLatestFirstThenChildrenDepthFirst)
{
    Ptr<Node> root = Node::Create();
    Ptr<Node> a = Node::Create();
    Ptr<Node> b = Node::Create();
    Ptr<Node> b1 = Node::Create();
    a->AttachToParent(root.get(), false);
    b->AttachToParent(root.get(), false); // first child now: root -> b, a
    b1->AttachToParent(b.get(), false);
    std::vector<const NodeListener*> log;
    CountingListener rootOld, rootNew, onA, onB, onB1;
    for (CountingListener* l : {&rootOld, &rootNew, &onA, &onB, &onB1})
        l->mpLog = &log;
    root->AddListener(&rootOld);
    root->AddListener(&rootNew);
    a->AddListener(&onA);
    b->AddListener(&onB);
    b1->AddListener(&onB1);
    // One read for each branch is enough: b1 brings b and root along, and a is then the only node
    // still invalid.
    b1->GetWorldTransform();
    a->GetWorldTransform();
    root->Invalidate();
    // Listeners, like children, are added at the front, so rootNew comes before rootOld and b
    // before a. The walk finishes b's subtree, including b1, before it goes on to the sibling a.
    const std::vector<const NodeListener*> expected = {&rootNew, &rootOld, &onB, &onB1, &onA};
    EXPECT_EQ(log, expected);
}

TEST(NodeTransformTest, ListenerMayRemoveItselfWhileBeingNotified)
{
    Ptr<Node> node = Node::Create();
    CountingListener first, middle, last;
    middle.mbRemoveSelf = true;
    // Added in reverse, so the list runs first, middle, last, and the listener that removes itself
    // has a neighbour on both sides.
    node->AddListener(&last);
    node->AddListener(&middle);
    node->AddListener(&first);
    node->GetWorldTransform();
    node->Invalidate();
    EXPECT_EQ(first.mCalls, 1);
    EXPECT_EQ(middle.mCalls, 1);
    EXPECT_EQ(last.mCalls, 1);
    EXPECT_EQ(middle.GetNode(), nullptr);
    EXPECT_EQ(node->GetFirstListener(), &first);

    // The second pass needs a valid node again. It shows that first and last were joined properly
    // once middle had gone.
    node->GetWorldTransform();
    node->Invalidate();
    EXPECT_EQ(first.mCalls, 2);
    EXPECT_EQ(middle.mCalls, 1);
    EXPECT_EQ(last.mCalls, 2);
}

TEST(NodeTransformTest, ListenerIsOnOneNodeAtATime)
{
    Ptr<Node> a = Node::Create();
    Ptr<Node> b = Node::Create();
    CountingListener moving, stays;
    a->AddListener(&stays);
    a->AddListener(&moving);
    // Adding a listener to another node takes it off the one it was on, which leaves stays at the
    // head of a's list.
    b->AddListener(&moving);
    EXPECT_EQ(moving.GetNode(), b.get());
    EXPECT_EQ(a->GetFirstListener(), &stays);

    // Removing it from a node it is not on leaves it where it is.
    a->RemoveListener(&moving);
    EXPECT_EQ(moving.GetNode(), b.get());
    EXPECT_EQ(b->GetFirstListener(), &moving);

    {
        CountingListener temporary;
        a->AddListener(&temporary);
        // Copying a listener that is attached does not attach the copy.
        CountingListener copy(temporary);
        EXPECT_EQ(copy.GetNode(), nullptr);
    }
    // The destroyed listener must have taken itself off the list, whose head would otherwise be a
    // dangling pointer.
    EXPECT_EQ(a->GetFirstListener(), &stays);

    a->GetWorldTransform();
    b->GetWorldTransform();
    a->Invalidate();
    b->Invalidate();
    EXPECT_EQ(stays.mCalls, 1);
    EXPECT_EQ(moving.mCalls, 1);
    moving.Detach();
    EXPECT_EQ(b->GetFirstListener(), nullptr);
}

TEST(NodeTransformTest, LookAtTurnsForwardTowardsTheWorldPoint)
{
    std::mt19937 random(11);
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    parent->SetLocalRotation(RandomRotation(random));
    parent->SetLocalPosition(Vector3(1, -2, 0.5f));
    node->AttachToParent(parent.get(), false);
    node->SetLocalPosition(Vector3(0.5f, 0.25f, -1));
    for (int i = 0; i < 10; ++i) {
        const Vector3 target = RandomPoint(random, 5.0f);
        const Vector3 before = node->GetLocalTransform().mTrans;
        node->LookAt(target);
        // Compared exactly, because LookAt may change the rotation but must not rewrite the
        // position.
        EXPECT_EQ(node->GetLocalTransform().mTrans, before);
        const Transform& world = node->GetWorldTransform();
        const Vector3 wanted = (target - world.mTrans).Normalized();
        // Only the direction of forward is checked. The roll about that axis is left open.
        ExpectNear(world.mRot.Rotate(Vector3::Forward), wanted, 1e-5f);
    }
}

TEST(NodeTransformTest, LookAtItsOwnPositionGivesTheIdentity)
{
    // Positions exact in floats, so the point comes back to the node's own
    // translation without rounding.
    Ptr<Node> parent = Node::Create();
    Ptr<Node> node = Node::Create();
    Ptr<Node> root = Node::Create();
    // The parent only translates, so the child's world position is (2, 1, -3.5), and taking the
    // parent's (2, 0, -4) away gives exactly (0, 1, 0.5) again.
    parent->SetLocalPosition(Vector3(2, 0, -4));
    node->AttachToParent(parent.get(), false);
    for (Node* n : {node.get(), root.get()}) {
        n->SetLocalRotation(Quaternion(Vector3::Left, 0.7f));
        n->SetLocalPosition(Vector3(0, 1, 0.5f));
        CountingListener listener;
        n->AddListener(&listener);
        // Reading the world position also makes the node valid, so the change made by LookAt
        // reaches the listener. The distance to the target is zero and gives no direction, so the
        // earlier turn of 0.7 is replaced by the identity.
        n->LookAt(n->GetWorldTransform().mTrans);
        EXPECT_EQ(n->GetLocalTransform().mRot, Quaternion::Identity);
        EXPECT_EQ(n->GetLocalTransform().mTrans, Vector3(0, 1, 0.5f));
        EXPECT_EQ(listener.mCalls, 1);
    }
}

TEST(NodeTransformTest, ChildLeavingDuringItsNotificationDoesNotCutTheWalkShort)
{
    Ptr<Node> root = Node::Create();
    Ptr<Node> later = Node::Create();
    Ptr<Node> leaving = Node::Create();
    later->AttachToParent(root.get(), false);
    leaving->AttachToParent(root.get(), false); // root -> leaving, later
    CountingListener onLeaving, onLater;
    // The child leaves root's child list while root is still walking it, so the walk must not
    // depend on the child's sibling link after the call.
    onLeaving.mpOnCall = [](CountingListener* self) { self->GetNode()->DetachFromParent(false); };
    leaving->AddListener(&onLeaving);
    later->AddListener(&onLater);
    leaving->GetWorldTransform();
    later->GetWorldTransform();
    root->Invalidate();
    // Detaching from inside the callback does not notify again, because the node is already
    // invalid by then.
    EXPECT_EQ(onLeaving.mCalls, 1);
    EXPECT_EQ(onLater.mCalls, 1);
    EXPECT_FALSE(later->IsGlobalTransformValid());
    EXPECT_EQ(leaving->GetParent(), nullptr);
}
