// A look-at played by a chore: its keys, the private node and the
// skeleton-pose mode, the target (an agent, one of its nodes with an offset,
// the camera of the first visible scene) and a look-at read back from a file.
#include <cmath>

#include "animvalues/pose/SkeletonPose.h"
#include "core/memory/Heap.h"
#include "meta/MetaStream.h"
#include "procedural/tests/lookat/LookAtTestSupport.h"

namespace look_at_test {
namespace {

// Plays look-ats from chores and compares the resulting bone rotations with angles worked out by
// hand. Keys fills the resource's property set, Play binds the look-at to its host agent and sets
// up its value, and Pose evaluates the skeleton, after which the tests read local transforms. Key
// changes made after Play reach the look-at once the pending property callbacks have run. Other
// tests call ComputeValue or Compute directly, copy a bound look-at, write one to a file, or read
// the module's default keys.
constexpr float kDegrees = 57.29578f;

// Sets the five keys most tests need, with "head" as host node. A test that wants another host
// node or an offset must set it after this call, or Keys would overwrite the host node again.
void Keys(PropertySet& props, const char* target, const char* targetNode, bool privateNode,
          const DCArray<Procedural_LookAt::Constraint>& constraints)
{
    props.SetKeyValue(Symbol("Target Agent"), String(target), true);
    props.SetKeyValue(Symbol("Target Agent Node"), String(targetNode), true);
    props.SetKeyValue(Symbol("Use Private Node"), privateNode, true);
    props.SetKeyValue(Symbol("Host Agent Node"), String("head"), true);
    props.SetKeyValue(Symbol("Constraints"), constraints, true);
}

// One constraint: at most 30 degrees to either side, 35 up and 20 down, the same limits the module
// file declares. Targets 45 degrees aside are therefore held at 30.
DCArray<Procedural_LookAt::Constraint> Default()
{
    DCArray<Procedural_LookAt::Constraint> constraints;
    constraints.Add(Procedural_LookAt::Constraint{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f});
    return constraints;
}

TEST_F(LookAtTest, ThePrivateNodeGoesInOnceAboveTheHostBoneAndTurnsTowardTheTarget)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    // The private node sits at the neck, (0, 1, 0), so the post lies along (1, 0, 1): yaw 45,
    // pitch 0.
    Plain(scene, "post", Vector3(1.0f, 1.0f, 1.0f));
    Procedural_LookAt* lookAt =
        AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) { Keys(p, "post", "", true, Default()); });

    Play("look.chore");
    EXPECT_EQ(lookAt->GetHostAgent(), hero.get());
    // The private node's name is the host bone's name with ":procedural look" added, and the value
    // carries that same name so that it drives the node.
    EXPECT_EQ(lookAt->GetValue()->mName, Symbol("head:procedural look"));
    EXPECT_EQ(lookAt->GetValue()->GetValueKind(), 3);
    SkeletonInstance* skeleton = SkeletonInstance::Find(*hero);
    ASSERT_EQ(skeleton->GetExtraNodeCount(), 1);
    // With false this is a pure lookup: a missing node gives null and is not added, so the check
    // cannot create what it looks for.
    SklExtraNode* extra = skeleton->FindOrAddExtraNode(Symbol("head:procedural look"), false);
    ASSERT_NE(extra, nullptr);
    Node* head = Bone(*hero, "head");
    // The chain is now neck, private node, head. Turning the private node carries the head along
    // without writing to the head bone.
    EXPECT_EQ(head->GetParent(), extra->mpNode.get());
    EXPECT_EQ(extra->mpNode->GetParent(), Bone(*hero, "neck"));
    EXPECT_EQ(extra->mNodeFlags & SklNodeData::eNodeBlendFromCurrent, 0u);
    // The private node goes in at the neck's origin, so the head's offset from its new parent is
    // the one it had from the neck.
    EXPECT_EQ(head->GetLocalTransform().mTrans, Vector3(0.0f, 0.5f, 0.0f));

    // Seen from the private node at the neck, the post is 45 degrees right
    // and level: the default constraint holds the turn at 30.
    Pose(*hero);
    // A quaternion holds half the angle: 0.2617994 is 15 degrees in radians, which makes a turn of
    // 30 about y.
    ExpectRotation(extra->mpNode->GetLocalTransform().mRot,
                   Quaternion(0.0f, std::sin(0.2617994f), 0.0f, std::cos(0.2617994f)));
    // The head keeps its own pose under it.
    ExpectRotation(head->GetLocalTransform().mRot, Quaternion());

    // A second bind finds the node in place.
    Play("look.chore");
    // Without the lookup by name, each play would stack another node above the head and add its
    // turn again.
    EXPECT_EQ(skeleton->GetExtraNodeCount(), 1);
    EXPECT_EQ(head->GetParent(), extra->mpNode.get());
    EXPECT_EQ(extra->mpNode->GetParent(), Bone(*hero, "neck"));
}

TEST_F(LookAtTest, AHostBoneTheSkeletonLacksMakesNoPrivateNode)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    Plain(scene, "post", Vector3(1.0f, 1.0f, 1.0f));
    // Keys writes "head" first, and the host node is then replaced by a bone the body does not
    // have.
    AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) {
        Keys(p, "post", "", true, Default());
        p.SetKeyValue(Symbol("Host Agent Node"), String("tail"), true);
    });
    Play("look.chore");
    Pose(*hero);
    SklExtraNode* extra = SkeletonInstance::Find(*hero)->FindOrAddExtraNode(Symbol("tail:procedural look"), false);
    // Either outcome is accepted, no node or a node with nothing under it. What matters is that no
    // bone was moved beneath it.
    EXPECT_TRUE(!extra || !extra->mpNode->GetFirstChild());
    EXPECT_EQ(Bone(*hero, "head")->GetParent(), Bone(*hero, "neck"));
    ExpectRotation(Bone(*hero, "head")->GetLocalTransform().mRot, Quaternion());
}

TEST_F(LookAtTest, TheSkeletonPoseModeTurnsOnlyTheHostBoneAtItsRestPosition)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    // At the head's height of 1.5, because in this mode the turn is measured from the head itself
    // and not from the neck; the pitch is then 0.
    Plain(scene, "post", Vector3(-1.0f, 1.5f, 1.0f));
    Procedural_LookAt* lookAt = AddChore<Procedural_LookAt>(
        "look.chore", "hero", [](PropertySet& p) { Keys(p, "post", "", false, Default()); });

    Play("look.chore");
    // This mode has no node of its own to drive, so the value goes by the general pose name and
    // finds the host bone inside the pose.
    EXPECT_EQ(lookAt->GetValue()->mName, Symbol("SkeletonPose"));
    EXPECT_EQ(lookAt->GetValue()->GetValueKind(), 8);
    EXPECT_NE(lookAt->GetValue()->mFlags & AnimationValueInterfaceBase::eValue_NotCollected, 0u);
    Pose(*hero);
    // From the head at (0, 1.5, 0) the post is 45 degrees left: -30.
    ExpectRotation(Bone(*hero, "head")->GetLocalTransform().mRot,
                   Quaternion(0.0f, -std::sin(0.2617994f), 0.0f, std::cos(0.2617994f)));
    EXPECT_EQ(Bone(*hero, "head")->GetLocalTransform().mTrans, Vector3(0.0f, 0.5f, 0.0f));
    ExpectRotation(Bone(*hero, "neck")->GetLocalTransform().mRot, Quaternion());
    // The eyes follow the head as its children, so their local rotation stays the identity.
    ExpectRotation(Bone(*hero, "Eye_L")->GetLocalTransform().mRot, Quaternion());
}

TEST_F(LookAtTest, InTheSkeletonPoseModeTheValueWritesTheHostBoneWithItsWeight)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    // Straight ahead of the head, so the turn is none and the test can look at weights and places
    // alone.
    Plain(scene, "post", Vector3(0.0f, 1.5f, 3.0f));
    Procedural_LookAt* lookAt = AddChore<Procedural_LookAt>(
        "look.chore", "hero", [](PropertySet& p) { Keys(p, "post", "", false, Default()); });
    Play("look.chore");

    Handle<Skeleton> skeleton{String("body.skl")};
    // The pose is put together by hand over local arrays with one entry per bone of body.skl.
    // Index 2 is the head.
    SkeletonPose pose(skeleton.GetObject());
    Transform transforms[5];
    float contributions[5] = {};
    pose.mpTransforms = transforms;
    pose.mpContributions = contributions;
    // Weights are per bone. The head's 0.4 differs from the rest, so reading the wrong entry would
    // be noticed.
    const float weights[5] = {0.2f, 0.2f, 0.4f, 0.2f, 0.2f};
    lookAt->GetValue()->ComputeValue(&pose, 0.0f, weights);
    // One bone of five was written, which is partial coverage.
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
    EXPECT_EQ(contributions[2], 0.4f);
    // The bone's own place, in the space its animation data uses.
    EXPECT_EQ(transforms[2].mTrans, SkeletonInstance::Find(*hero)->FindNodeData(Symbol("head"))->mLocal.mTrans);
    for (int bone : {0, 1, 3, 4})
        EXPECT_EQ(contributions[bone], 0.0f) << bone;

    // A bone weight of nothing leaves the bone alone.
    contributions[2] = 0.0f;
    pose.mContributionState = SkeletonPose::eCoverage_None;
    // The head's weight is tiny but not 0, so the test covers a cutoff and not just an exact zero.
    // The full weights of the other bones must not stand in for it.
    const float none[5] = {1.0f, 1.0f, 0.000001f, 1.0f, 1.0f};
    lookAt->GetValue()->ComputeValue(&pose, 0.0f, none);
    EXPECT_EQ(contributions[2], 0.0f);
    // The state was reset to None above, yet it becomes Some even though no bone got a weight.
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
}

TEST_F(LookAtTest, TheTargetNodeAndItsOffsetAreHonoured)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    // The post's head, at (2, 1.5, 0), faces +x: the offset (0, 0, 1) in its
    // frame puts the point at (3, 1.5, 0).
    const float half = 0.7853982f;
    // half is 45 degrees in radians, so the quaternion turns the post by 90 degrees about y and
    // its +z becomes +x.
    Body(scene, "post", Vector3(2.0f, 0.0f, 0.0f), Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));
    AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) {
        // Wide is needed here, as the default constraint would hold the 90 degree turn at 30.
        Keys(p, "post", "head", true, Wide());
        p.SetKeyValue(Symbol("Target Agent Node Offset"), Vector3(0.0f, 0.0f, 1.0f), true);
    });
    Play("look.chore");
    Pose(*hero);
    // From the private node at (0, 1, 0): (3, 0.5, 0).
    const float pitch = std::asin(0.5f / std::sqrt(9.25f)) * kDegrees;
    Node* turned =
        SkeletonInstance::Find(*hero)->FindOrAddExtraNode(Symbol("head:procedural look"), false)->mpNode.get();
    // The direction (3, 0.5, 0) has no z part, so the yaw is 90. Its length is the root of 9.25,
    // about 3.04, which gives a pitch of about 9.5 degrees.
    ExpectRotation(turned->GetLocalTransform().mRot, Procedural_LookAt::Rotation(90.0f, pitch));
}

TEST_F(LookAtTest, CamFollowsTheActiveCameraOfTheFirstVisibleScene)
{
    Scene& front = NewScene("A.scene");
    front.Initialize();
    Scene& back = NewScene("B.scene");
    back.Initialize();
    // Level with the private node at (0, 1, 0) and straight to its left, hence the yaw of -90
    // below.
    Ptr<Agent> eye = Plain(front, "eye", Vector3(-4.0f, 1.0f, 0.0f));
    front.PushCamera(mCameras.Give(*eye));
    Ptr<Agent> hero = Body(back, "hero", Vector3());
    // "cam" is a reserved target name here: no agent in either scene is called that.
    AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) { Keys(p, "cam", "", true, Wide()); });
    Play("look.chore");
    Node* turned =
        SkeletonInstance::Find(*hero)->FindOrAddExtraNode(Symbol("head:procedural look"), false)->mpNode.get();

    // The camera of the hero's own scene does not count while another lies
    // in front.
    Ptr<Agent> other = Plain(back, "other", Vector3(4.0f, 1.0f, 4.0f));
    // Pushed after Play, at (4, 0, 4) from the private node, which would be a yaw of 45.
    back.PushCamera(mCameras.Give(*other));
    Pose(*hero);
    ExpectRotation(turned->GetLocalTransform().mRot, Procedural_LookAt::Rotation(-90.0f, 0.0f));

    // Nothing is played again after this. The next Pose already uses the other camera, so the
    // camera is looked up at evaluation and not kept from the bind.
    front.SetHidden(true);
    Pose(*hero);
    ExpectRotation(turned->GetLocalTransform().mRot, Procedural_LookAt::Rotation(45.0f, 0.0f));
}

TEST_F(LookAtTest, WithoutAHostOrATargetTheTurnIsTheIdentity)
{
    Procedural_LookAt lookAt;
    // A look-at that was never played has neither host nor keys, and Compute must cope with both.
    const Transform none = lookAt.Compute();
    ExpectRotation(none.mRot, Quaternion());
    EXPECT_EQ(none.mTrans, Vector3());

    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    // Here the host is bound and only the target is missing, so the other early way out is
    // covered.
    Procedural_LookAt* bound =
        AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) { Keys(p, "nobody", "", true, Wide()); });
    Play("look.chore");
    const Transform unturned = bound->Compute();
    ExpectRotation(unturned.mRot, Quaternion());
}

TEST_F(LookAtTest, TheUsePrivateNodeKeyStoresItsValueOnceTheLookAtPlays)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Body(scene, "hero", Vector3());
    Plain(scene, "post", Vector3(1.0f, 1.0f, 1.0f));
    // Points at the chore resource's own property set, caught while the chore is built, so the
    // test can change keys later.
    PropertySet* keys = nullptr;
    Procedural_LookAt* lookAt = AddChore<Procedural_LookAt>("look.chore", "hero", [&](PropertySet& p) {
        Keys(p, "post", "", true, Default());
        keys = &p;
    });
    // The change reaches the look-at through a property callback, so the pending callbacks have to
    // run before a test looks at the member.
    const auto set = [&](bool value) {
        keys->SetKeyValue(Symbol("Use Private Node"), value, true);
        PropertySet::UpdateAllPendingCallbacks();
    };

    // Nothing follows the key before the look-at plays.
    set(false);
    // The key says false, but the look-at does not listen until it is bound.
    EXPECT_TRUE(lookAt->mbUsePrivateNode);
    EXPECT_EQ(lookAt->GetProps(), nullptr);
    set(true);

    Play("look.chore");
    // The look-at keeps the resource's set itself and not a copy, which is why later changes to it
    // arrive.
    EXPECT_EQ(lookAt->GetProps(), keys);
    set(false);
    EXPECT_FALSE(lookAt->mbUsePrivateNode);
    // The flag alone keeps the value as the host node configured it.
    EXPECT_EQ(lookAt->GetValue()->GetValueKind(), Procedural_LookAt::kKindNodeTransform);
    EXPECT_EQ(lookAt->GetValue()->mName, Symbol("head:procedural look"));
    set(true);
    EXPECT_TRUE(lookAt->mbUsePrivateNode);
}

// A copy made through the description (chores and property sets copy
// resources that way) is a look-at of its own: its settings, constraints and
// value are its own, and it binds only where it plays itself.
TEST_F(LookAtTest, ACopyIsIndependentAndBindsAtItsOwnPlay)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> hero = Body(scene, "hero", Vector3());
    Ptr<Agent> sidekick = Body(scene, "sidekick", Vector3(3.0f, 0.0f, 0.0f));
    Plain(scene, "post", Vector3(1.0f, 1.0f, 1.0f));
    Procedural_LookAt* lookAt =
        AddChore<Procedural_LookAt>("look.chore", "hero", [](PropertySet& p) { Keys(p, "post", "", true, Default()); });
    Play("look.chore");
    // Set directly on the bound object and not through a key, so the copy can have these two
    // settings only from the original itself.
    lookAt->SetForcedConstraint(0);
    lookAt->mName = Symbol("look");

    MetaClassDescription* type = GetMetaClassDescription<Procedural_LookAt>();
    ASSERT_NE(type->mLifecycle->CopyConstruct, nullptr);
    // Uninitialised memory of the described size; the object does not exist until CopyConstruct
    // has run.
    auto* copy = static_cast<Procedural_LookAt*>(Heap::Alloc(type->mSize));
    type->CopyConstruct(copy, lookAt);

    EXPECT_EQ(copy->mHostNode, String("head"));
    EXPECT_EQ(copy->mTargetAgent, String("post"));
    EXPECT_EQ(copy->mTargetNode, String(""));
    EXPECT_TRUE(copy->mbUsePrivateNode);
    EXPECT_EQ(copy->GetForcedConstraint(), 0);
    EXPECT_EQ(copy->mName, Symbol("look"));
    EXPECT_EQ(copy->mLength, lookAt->mLength);
    ASSERT_EQ(copy->GetConstraints().GetSize(), 1);
    EXPECT_EQ(copy->GetConstraints()[0].mMinUp, -20.0f);
    ASSERT_EQ(copy->mValues.GetSize(), 1);
    Procedural_LookAt_Value* value = copy->GetValue();
    // The value is reachable both through the animation's list and through GetValue. Both must
    // lead to the same object, or the chore would play one while the setters change the other.
    EXPECT_EQ(copy->mValues[0].get(), value);
    EXPECT_NE(value, lookAt->GetValue());
    // A value with the old back pointer would compute the original's turn for the copy.
    EXPECT_EQ(value->mpLookAt, copy);
    EXPECT_EQ(lookAt->GetValue()->mpLookAt, lookAt);
    EXPECT_EQ(value->mName, Symbol("head:procedural look"));
    EXPECT_EQ(value->GetValueKind(), Procedural_LookAt::kKindNodeTransform);
    // Host and keys belong to a bind, so they stay empty although the original is bound.
    EXPECT_EQ(copy->GetHostAgent(), nullptr);
    EXPECT_EQ(copy->GetProps(), nullptr);

    // Changing the copy leaves the original alone, and the original's keys
    // reach only the original.
    copy->SetConstraints(Wide());
    copy->SetTargetAgent(String("nobody"));
    // Setting the host node also renames the value, so a shared value would show in the original's
    // name below.
    copy->SetHostNode(String("neck"));
    EXPECT_EQ(lookAt->GetConstraints()[0].mMaxLeftRight, 30.0f);
    EXPECT_EQ(lookAt->mTargetAgent, String("post"));
    EXPECT_EQ(lookAt->GetValue()->mName, Symbol("head:procedural look"));
    // If the copy had taken over the original's callbacks, this change would reach its target too.
    lookAt->GetProps()->SetKeyValue(Symbol("Target Agent"), String("sidekick"), true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(lookAt->mTargetAgent, String("sidekick"));
    EXPECT_EQ(copy->mTargetAgent, String("nobody"));

    // Played by a chore of its own, the copy binds to that chore's agent and
    // follows that resource's keys.
    PropertySet* copyKeys = nullptr;
    // The last argument makes the chore use this copy instead of a new look-at.
    AddChore<Procedural_LookAt>(
        "copy.chore", "sidekick",
        [&](PropertySet& p) {
            Keys(p, "hero", "", true, Wide());
            copyKeys = &p;
        },
        copy);
    Play("copy.chore");
    EXPECT_EQ(copy->GetHostAgent(), sidekick.get());
    EXPECT_EQ(lookAt->GetHostAgent(), hero.get());
    EXPECT_EQ(copy->GetProps(), copyKeys);
    // Binding reads the keys, so "nobody" and "neck" set by hand above give way to "hero" and
    // "head".
    EXPECT_EQ(copy->mTargetAgent, String("hero"));
    EXPECT_EQ(copy->GetValue()->mName, Symbol("head:procedural look"));
    // The private node is made in the sidekick's skeleton, separate from the one of the same name
    // in the hero's.
    EXPECT_NE(SkeletonInstance::Find(*sidekick)->FindOrAddExtraNode(Symbol("head:procedural look"), false), nullptr);
    copyKeys->SetKeyValue(Symbol("Use Private Node"), false, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(copy->mbUsePrivateNode);
    EXPECT_TRUE(lookAt->mbUsePrivateNode);
    // The two now look at each other: the original targets the sidekick and the copy the hero.
    // Both must still evaluate after the key changes.
    Pose(*hero);
    Pose(*sidekick);
}

TEST_F(LookAtTest, AStoredLookAtIsItsAnimationPartAndReadsBack)
{
    // The replacing write reads the file back through the type's own read.
    Procedural_LookAt written;
    written.SetHostNode(String("head"));
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("look.anm"), static_cast<Procedural_LookAt*>(&written),
                                            GetMetaClassDescription<Procedural_LookAt>()));
    // Still exactly one value after the write, the look-at's own, and not a second one added
    // beside it.
    ASSERT_EQ(written.mValues.GetSize(), 1);
    EXPECT_EQ(written.mValues[0].get(), written.GetValue());
    EXPECT_EQ(written.GetValue()->mpLookAt, &written);
}

TEST_F(LookAtTest, TheModuleFileDeclaresTheKeysWithTheirDefaults)
{
    // Creates the set that the handle below finds by name, so it has to run first.
    Procedural_LookAt::CreateModuleProps();
    Handle<PropertySet> module{String("module_procedual_look_at.prop")};
    PropertySet* props = module.GetObject();
    ASSERT_NE(props, nullptr);
    String text;
    EXPECT_TRUE(props->GetKeyValue(Symbol("Target Agent"), text, 0));
    EXPECT_EQ(text, String(""));
    EXPECT_TRUE(props->GetKeyValue(Symbol("Target Agent Node"), text, 0));
    // The same name the walk animator gives its target node by default, so a look-at finds that
    // node without further keys.
    EXPECT_EQ(text, String("LookHere"));
    EXPECT_TRUE(props->GetKeyValue(Symbol("Host Agent Node"), text, 0));
    EXPECT_EQ(text, String("")) << "no \"Default LookAt Host Node\" preference";
    // Starts as the opposite of the expected default, so a read that left it alone would fail. The
    // offset below starts at (1, 1, 1) for the same reason.
    bool usePrivate = false;
    EXPECT_TRUE(props->GetKeyValue(Symbol("Use Private Node"), usePrivate, 0));
    EXPECT_TRUE(usePrivate);
    Vector3 offset(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(props->GetKeyValue(Symbol("Target Agent Node Offset"), offset, 0));
    EXPECT_EQ(offset, Vector3());
    DCArray<Procedural_LookAt::Constraint> constraints;
    // Stops the test on a failed read, since the checks below index the first entry.
    ASSERT_TRUE(props->GetKeyValue(Symbol("Constraints"), constraints, 0));
    ASSERT_EQ(constraints.GetSize(), 1);
    EXPECT_EQ(constraints[0].mMaxLeftRight, 30.0f);
    EXPECT_EQ(constraints[0].mMinLeftRight, -30.0f);
    EXPECT_EQ(constraints[0].mMaxUp, 35.0f);
    EXPECT_EQ(constraints[0].mMinUp, -20.0f);
}

} // namespace
} // namespace look_at_test
