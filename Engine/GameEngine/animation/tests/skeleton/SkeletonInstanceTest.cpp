/*
 * Checks how a skeleton instance is built from a skeleton, how values added to it reach its bones,
 * and which values it turns away. Apart from two tests that drive single bone records directly,
 * each test builds an instance from skeleton text and then works on it, often by adding fake
 * values on playing controllers. The order matters where a pose is read back: a value is added,
 * the frame timer moves on, Update writes the mixed pose to the nodes, and then nodes and stored
 * bone data are compared. Adding data also settles a bone's homogeneous mode, which later values
 * must match.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/tests/skeleton/SkeletonInstanceTestSupport.h"
#include "resource/HandleObjectInfo.h"

namespace animation_test {
namespace {

// A root at the origin, a spine (0,2,0) turned 90 degrees about z, an arm
// (1,0,0) on the spine and a tip of no length on the arm.
const char* const kBody = "joint root\n"
                          "joint spine root\npos 0 2 0\nrot 0 0 0.70710678 0.70710678\n"
                          "joint arm spine\npos 1 0 0\n"
                          "joint tip arm\n";

// The four bones form one chain in the order they are listed, so entry i must hang from entry i -
// 1 and the first from the instance node. A fresh bone carries the blend-from-current flag and
// nothing else; its homogeneous mode stays unset until data arrives.
TEST_F(SkeletonInstanceTest, BonesHangFromTheNodesOfTheirParentEntriesBelowTheInstanceNode)
{
    SkeletonInstance* instance = Build(kBody);
    ASSERT_EQ(instance->mNodes.GetSize(), 4);
    Node* root = instance->mpRootNode.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->mName, Symbol("Skeleton Instance"));
    EXPECT_EQ(root->GetParent(), mParents.back().get());
    const char* names[] = {"root", "spine", "arm", "tip"};
    for (int i = 0; i < 4; ++i) {
        Node* node = instance->mNodes[i].mpNode.get();
        EXPECT_EQ(node->mName, Symbol(names[i]));
        EXPECT_EQ(node->GetParent(), i == 0 ? root : instance->mNodes[i - 1].mpNode.get()) << names[i];
        EXPECT_EQ(instance->mNodes[i].mNodeFlags, uint32_t(SklNodeData::eNodeBlendFromCurrent));
    }
    // The spine's quarter turn about z sends the arm's offset (1,0,0) to (0,1,0), and the spine
    // itself sits at y = 2, so the arm ends at (0,3,0). Without the parent's rotation it would be
    // at (1,2,0).
    const Vector3 arm = instance->mNodes[2].mpNode->GetWorldTransform().mTrans;
    EXPECT_NEAR(arm.x, 0.0f, 1e-5f);
    EXPECT_NEAR(arm.y, 3.0f, 1e-5f);
    // The instance holds exactly one lock on its skeleton, which keeps the resource in use while
    // the bones live.
    EXPECT_EQ(instance->mhSkeleton.GetHandleObjectInfo()->mLockCount, 1);
    EXPECT_EQ(instance->FindNodeData(Symbol("arm")), &instance->mNodes[2]);
    EXPECT_EQ(instance->FindNodeData(Symbol("nose")), nullptr);
}

// The skinning matrices must undo the rest pose: a bone standing at its rest moves no vertex. The
// added flat bone is entry 4, the last one, and is the only one given a value.
TEST_F(SkeletonInstanceTest, AtRestEverySkinningMatrixIsTheIdentity)
{
    SkeletonInstance* instance = Build(std::string(kBody) + "joint flat arm\npos 0 1 0\nanimscale 0 0 0\n");
    // The flat bone's zero animation scale must keep it finite.
    instance->AddValue(Playing(1, 1.0f),
                       BoneValue("flat", Transform(Quaternion::Identity, Vector3(0, 1, 0)), false, false));
    instance->Update();
    const int count = instance->GetBoneCount();
    // The caller supplies both arrays, and they need room for one element per bone.
    std::vector<Transform> transforms(static_cast<size_t>(count));
    std::vector<Matrix4> matrices(static_cast<size_t>(count));
    instance->ComputeSkinningTransforms(transforms.data(), matrices.data());
    for (int i = 0; i < count; ++i) {
        // This check stands before the skip below so that the flat bone is tested for infinities
        // and NaNs as well.
        EXPECT_TRUE(IsFinite(transforms[size_t(i)])) << i;
        if (i == count - 1)
            continue; // moved by the value
        EXPECT_THAT(transforms[size_t(i)], NearTransform(Transform(), 1e-5f)) << i;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(matrices[size_t(i)].m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << i << ' ' << r << c;
    }
    // The zero scale maps the value's translation to nothing.
    EXPECT_THAT(NodeLocal(*instance, count - 1), NearTransform(Transform(), 1e-6f));
}

// One blend to try and the stored rotation and position expected from it, before the translation
// scale is applied.
struct WeightCase {
    float mWeight;
    bool mFromCurrent;
    Quaternion mRotation;
    Vector3 mPosition;
};

// The flag decides only where the rotation blend starts: at the bone's current pitch when set, at
// the identity when clear. The position starts from the current one in both cases, so each pair of
// rows expects the same position.
TEST_F(SkeletonInstanceTest, WeightsBlendFromTheCurrentRotationOrFromTheIdentityByTheFlag)
{
    Quaternion halfway;
    Quaternion::Nlerp(halfway, kPitch90, kYaw90, 0.5f);
    // The position goes from x = 1 towards x = 3, which gives 3, 2 and 1 at weights 1, 0.5 and 0.
    // At weight 0 without the flag the rotation drops to the identity although the position stays
    // put.
    const WeightCase cases[] = {
        {1.0f, true, kYaw90, Vector3(3, 0, 0)},   {1.0f, false, kYaw90, Vector3(3, 0, 0)},
        {0.5f, true, halfway, Vector3(2, 0, 0)},  {0.5f, false, kYaw45, Vector3(2, 0, 0)},
        {0.0f, true, kPitch90, Vector3(1, 0, 0)}, {0.0f, false, Quaternion::Identity, Vector3(1, 0, 0)},
    };
    for (const WeightCase& c : cases) {
        SklNodeData bone(Node::Create());
        bone.mNodeFlags = c.mFromCurrent ? uint32_t(SklNodeData::eNodeBlendFromCurrent) : 0u;
        // The stored transform stays unscaled while the node gets the scaled translation, so at
        // weight 0.5 the record holds x = 2 and the node x = 4.
        bone.mTranslationScale = Vector3(2, 2, 2);
        bone.mLocal = Transform(kPitch90, Vector3(1, 0, 0));
        bone.ApplyTransform(Transform(kYaw90, Vector3(3, 0, 0)), c.mWeight, c.mWeight, false);
        const std::string label = std::to_string(c.mWeight) + (c.mFromCurrent ? " from current" : " from identity");
        EXPECT_THAT(bone.mLocal, NearTransform(Transform(c.mRotation, c.mPosition), 1e-5f)) << label;
        EXPECT_THAT(bone.mpNode->GetLocalTransform(), NearTransform(Transform(c.mRotation, c.mPosition * 2.0f), 1e-5f))
            << label;
    }
}

// The last argument of ApplyTransform tells whether this is the IK pass. A bone with the IK flag
// stores its transform in that pass alone, and a bone without the flag ignores the pass
// altogether.
TEST_F(SkeletonInstanceTest, AnIKBoneMovesOnlyInTheIKPass)
{
    SklNodeData bone(Node::Create());
    bone.mTranslationScale = Vector3::One;
    bone.mNodeFlags |= SklNodeData::eNodeIK;
    bone.ApplyTransform(Transform(kYaw90, Vector3(1, 0, 0)), 1.0f, 1.0f, false);
    // The node shows the pose, but the stored transform waits for the IK pass.
    EXPECT_THAT(bone.mLocal, NearTransform(Transform(), 0.0f));
    bone.ApplyTransform(Transform(kYaw90, Vector3(1, 0, 0)), 1.0f, 1.0f, true);
    EXPECT_THAT(bone.mLocal, NearTransform(Transform(kYaw90, Vector3(1, 0, 0)), 1e-6f));

    SklNodeData plain(Node::Create());
    plain.mTranslationScale = Vector3::One;
    // The plain bone's node must stay at the identity here, or the IK pass would pose ordinary
    // bones a second time.
    plain.ApplyTransform(Transform(kYaw90, Vector3(1, 0, 0)), 1.0f, 1.0f, true);
    EXPECT_THAT(plain.mpNode->GetLocalTransform(), NearTransform(Transform(), 0.0f));
}

// The first value accepted for a bone fixes its mode. Later data of the other mode is refused on
// every call, with one console line each time, and changes neither the bone's flags nor the mixer.
TEST_F(SkeletonInstanceTest, AHomogeneousBoneRefusesNonHomogeneousDataOnceEachCall)
{
    SkeletonInstance* instance = Build(kBody);
    PlaybackController* controller = Playing(1, 1.0f);
    EXPECT_TRUE(instance->AddValue(controller, BoneValue("arm", Transform(), false, true)));
    mCapture.Clear();
    for (int call = 0; call < 2; ++call) {
        // A refused value is not taken over by the instance although it is marked as owned by its
        // mixer, so the test has to free it.
        std::unique_ptr<FakeValue<Transform>> refused(BoneValue("arm", Transform(), false, false));
        EXPECT_FALSE(instance->AddValue(controller, refused.get()));
    }
    EXPECT_THAT(ConsoleTexts(), testing::ElementsAre("Can't mix homogenized and non-homogonized animation data!",
                                                     "Can't mix homogenized and non-homogonized animation data!"));
    EXPECT_EQ(instance->mNodes[2].mNodeFlags & (SklNodeData::eNodeHomogeneous | SklNodeData::eNodeNonHomogeneous),
              uint32_t(SklNodeData::eNodeHomogeneous));
    EXPECT_EQ(EntryCount(*instance->GetPoseMixer()), 1);
}

// Three values the instance has no place for: a kind it does not handle on a known bone, a good
// kind on an unknown bone, and null. Each returns false without printing.
TEST_F(SkeletonInstanceTest, ValuesOfOtherKindsOrUnknownNamesAreNotTakenSilently)
{
    SkeletonInstance* instance = Build(kBody);
    PlaybackController* controller = Playing(1, 1.0f);
    std::unique_ptr<FakeValue<Transform>> placement(BoneValue("arm", Transform()));
    placement->SetValueKind(4);
    std::unique_ptr<FakeValue<Transform>> stranger(BoneValue("nose", Transform()));
    mCapture.Clear();
    EXPECT_FALSE(instance->AddValue(controller, placement.get()));
    EXPECT_FALSE(instance->AddValue(controller, stranger.get()));
    EXPECT_FALSE(instance->AddValue(controller, nullptr));
    EXPECT_TRUE(ConsoleTexts().empty());
    // The pose mixer is made only when a value is accepted, so it is still null after three
    // refusals.
    EXPECT_EQ(instance->GetPoseMixer(), nullptr);
}

TEST_F(SkeletonInstanceTest, AWholeSkeletonValueBindsTheBonesItLeavesOutAsHomogeneous)
{
    SkeletonInstance* instance = Build(kBody);
    auto* pose = new FakePoseValue(Transform(), false, {});
    // Kind 8 marks a value that speaks for many bones at once, unlike the one-bone kind 3 of
    // BoneValue.
    pose->SetValueKind(8);
    pose->mName = Symbol("arm"); // collected: non-homogeneous
    EXPECT_TRUE(instance->AddValue(Playing(1, 1.0f), pose));
    EXPECT_EQ(instance->GetPoseMixer()->mName, Symbol("SkeletonPose"));
    // The arm, entry 2, takes the non-homogeneous mode of the data, and the other three bones are
    // still bound, as homogeneous.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(instance->mNodes[i].mNodeFlags & (SklNodeData::eNodeHomogeneous | SklNodeData::eNodeNonHomogeneous),
                  uint32_t(i == 2 ? SklNodeData::eNodeNonHomogeneous : SklNodeData::eNodeHomogeneous))
            << i;
}

// Bundles of bone values, as a chore binds an animation of single bones (in
// a pose mixer of its own) or IK values: each says which bones it drives and
// whether its data is homogeneous, so animations of different bones play
// together whatever their modes, and a bone keeps the mode its first data
// gave it.
TEST_F(SkeletonInstanceTest, BundlesOfBoneValuesBindOnlyTheBonesTheyDrive)
{
    SkeletonInstance* instance = Build(kBody);
    // Gives just the two mode bits of a bone, so 0 means that no data has fixed its mode.
    const auto mode = [&](int bone) {
        return instance->mNodes[bone].mNodeFlags & (SklNodeData::eNodeHomogeneous | SklNodeData::eNodeNonHomogeneous);
    };
    // Builds a bundle marked as owned by its mixer entry. Once the instance accepts it the mixer
    // frees it; if it is refused the caller still has to.
    const auto bundle = [](std::vector<FakeValue<Transform>*> values) {
        SkeletonPoseCompoundValue* made = SkeletonPoseCompoundValue::Create();
        made->mName = Symbol("SkeletonPose");
        made->SetValueKind(8);
        made->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        for (FakeValue<Transform>* value : values)
            EXPECT_TRUE(made->AddValue(value, 1.0f));
        return made;
    };
    PlaybackController* controller = Playing(1, 1.0f);
    // An animation of the arm, then one of the spine in a chore's pose mixer:
    // both non-homogeneous, neither asks anything of the other's bone.
    EXPECT_TRUE(instance->AddValue(controller, bundle({BoneValue("arm", Transform(), false, false)})));
    AnimationMixerBase* chore =
        AnimationMixerBase::Create(GetMetaClassDescription<SkeletonPose>(), Symbol("SkeletonPose"));
    ASSERT_NE(chore, nullptr);
    chore->SetValueKind(8);
    chore->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
    chore->AddValue(controller, BoneValue("spine", Transform(), false, false), nullptr, 0);
    mCapture.Clear();
    EXPECT_TRUE(instance->AddValue(controller, chore));
    // IK beside them: homogeneous values of the tip alone.
    EXPECT_TRUE(instance->AddValue(controller, bundle({BoneValue("tip", Transform())})));
    EXPECT_TRUE(ConsoleTexts().empty());
    EXPECT_EQ(mode(0), 0u) << "a bone nothing drives has no mode yet";
    EXPECT_EQ(mode(1), uint32_t(SklNodeData::eNodeNonHomogeneous));
    EXPECT_EQ(mode(2), uint32_t(SklNodeData::eNodeNonHomogeneous));
    EXPECT_EQ(mode(3), uint32_t(SklNodeData::eNodeHomogeneous));
    // Each bundle counts as one entry however many bones it drives: the arm's, the chore's mixer
    // and the tip's.
    EXPECT_EQ(EntryCount(*instance->GetPoseMixer()), 3);

    // Homogeneous data for the arm is refused with the line, and the arm
    // keeps its mode.
    SkeletonPoseCompoundValue* refused = bundle({BoneValue("arm", Transform())});
    EXPECT_FALSE(instance->AddValue(controller, refused));
    delete refused;
    EXPECT_THAT(ConsoleTexts(), testing::ElementsAre("Can't mix homogenized and non-homogonized animation data!"));
    EXPECT_EQ(mode(2), uint32_t(SklNodeData::eNodeNonHomogeneous));
    EXPECT_EQ(EntryCount(*instance->GetPoseMixer()), 3);
}

TEST_F(SkeletonInstanceTest, TheMixedPoseReachesTheNodesOnceAFrame)
{
    SkeletonInstance* instance = Build(kBody);
    // Update does its work once per frame number, so the test starts on a fresh frame.
    NextFrame();
    // Homogeneous: the arm's translation is in bone lengths (1 here).
    ASSERT_TRUE(instance->AddValue(Playing(1, 1.0f), BoneValue("arm", Transform(kYaw90, Vector3(2, 0, 0)))));
    instance->Update();
    EXPECT_THAT(NodeLocal(*instance, 2), NearTransform(Transform(kYaw90, Vector3(2, 0, 0)), 1e-6f));
    // The spine is at y = 2 and its turn points the arm's x axis up, so an offset of 2 along it
    // puts the arm at y = 4.
    const Vector3 world = instance->mNodes[2].mpNode->GetWorldTransform().mTrans;
    EXPECT_NEAR(world.y, 4.0f, 1e-5f);

    // The rotation is overwritten by hand to show whether a second Update in the same frame writes
    // the pose again; it must survive until the next frame.
    instance->mNodes[2].mpNode->SetLocalRotation(Quaternion::Identity);
    instance->Update();
    EXPECT_THAT(NodeLocal(*instance, 2).mRot, testing::Eq(Quaternion::Identity)) << "applied twice in one frame";
    NextFrame();
    instance->Update();
    EXPECT_THAT(NodeLocal(*instance, 2), NearTransform(Transform(kYaw90, Vector3(2, 0, 0)), 1e-6f));
    // Taking the controller's values off leaves the bones where they were.
    instance->RemoveValue(mControllers.back().get());
    // Removing by controller drops its entry, but the mixer itself remains and is merely empty.
    EXPECT_EQ(EntryCount(*instance->GetPoseMixer()), 0);
}

// The additive part is laid over the node after the blend. The node shows (1,0,0) plus (0,1,0)
// with the yaw, while mLocal keeps only the blended (1,0,0), so the addition cannot pile up from
// frame to frame.
TEST_F(SkeletonInstanceTest, AnAdditiveValueTurnsTheNodeButNotTheBlendedTransform)
{
    SkeletonInstance* instance = Build(kBody);
    NextFrame();
    instance->AddValue(Playing(2, 1.0f), BoneValue("arm", Transform(Quaternion::Identity, Vector3(1, 0, 0))));
    instance->AddValue(Playing(1, 1.0f), BoneValue("arm", Transform(kYaw90, Vector3(0, 1, 0)), true));
    instance->Update();
    EXPECT_THAT(NodeLocal(*instance, 2), NearTransform(Transform(kYaw90, Vector3(1, 1, 0)), 1e-5f));
    EXPECT_THAT(instance->mNodes[2].mLocal, NearTransform(Transform(Quaternion::Identity, Vector3(1, 0, 0)), 1e-6f));
}

TEST_F(SkeletonInstanceTest, ExtraNodesTakeTheirOwnValuesAndSortParentsFirst)
{
    SkeletonInstance* instance = Build(kBody);
    SklExtraNode* a = instance->FindOrAddExtraNode(Symbol("a"), true);
    SklExtraNode* b = instance->FindOrAddExtraNode(Symbol("b"), true);
    SklExtraNode* c = instance->FindOrAddExtraNode(Symbol("c"), true);
    // Asking again for a known name returns the same node, and with false as second argument an
    // unknown name gives null instead of a new node.
    EXPECT_EQ(instance->FindOrAddExtraNode(Symbol("b"), true), b);
    EXPECT_EQ(instance->FindOrAddExtraNode(Symbol("d"), false), nullptr);
    EXPECT_EQ(instance->GetExtraNodeCount(), 3);
    EXPECT_EQ(instance->FindAnyNodeData(Symbol("c")), c);
    EXPECT_EQ(instance->FindAnyNodeData(Symbol("arm")), &instance->mNodes[2]);
    // b above c above a.
    ASSERT_TRUE(c->mpNode->AttachToParent(b->mpNode.get(), false));
    ASSERT_TRUE(a->mpNode->AttachToParent(c->mpNode.get(), false));
    instance->SortExtraNodes();
    std::vector<SklExtraNode*> order;
    for (SklExtraNode* e = instance->GetFirstExtraNode(); e; e = e->mpNext)
        order.push_back(e);
    // The nodes were added as a, b, c, so neither that order nor its reverse passes by chance; the
    // parent links alone yield b, c, a.
    EXPECT_THAT(order, testing::ElementsAre(b, c, a));

    NextFrame();
    EXPECT_TRUE(
        instance->AddValue(Playing(1, 1.0f), BoneValue("a", Transform(kYaw90, Vector3(0, 0, 5)), false, false)));
    // An extra node has a mixer of its own, named after the node, and does not share the pose
    // mixer of the bones.
    EXPECT_EQ(a->mpValueMixer->mName, Symbol("a"));
    instance->Update();
    EXPECT_THAT(a->mpNode->GetLocalTransform(), NearTransform(Transform(kYaw90, Vector3(0, 0, 5)), 1e-6f));
    instance->RemoveValue(mControllers.back().get());
    EXPECT_EQ(EntryCount(*a->mpValueMixer), 0);
}

TEST_F(SkeletonInstanceTest, ResettingTheHomogeneousInfoTakesTheSkeletonsFlagsAndMapping)
{
    SkeletonInstance* instance = Build(kBody);
    instance->AddValue(Playing(1, 1.0f), BoneValue("arm", Transform()));
    // The other skeleton has an arm of length 4 but no spine, and a ghost the instance does not
    // know, so the mapping has to go by name and cope with gaps on both sides.
    const Handle<Skeleton> other = AddSkeleton("joint arm\npos 0 0 4\nflags 2\njoint ghost\n");
    instance->ResetHomogeneousInfo(other);
    const SklNodeData& arm = instance->mNodes[2];
    // Exactly the skeleton's 2 is left: the flags are replaced, not merged with those set at build
    // time and by the value above.
    EXPECT_EQ(arm.mNodeFlags, 2u);
    // The scale is the bone's length on all three axes, 4 for (0,0,4). The spine below keeps the 2
    // it got from (0,2,0).
    EXPECT_EQ(arm.mTranslationScale, Vector3(4, 4, 4));
    EXPECT_EQ(arm.mRest.mTrans, Vector3(0, 0, 4));
    // Bones the skeleton lacks keep their data.
    EXPECT_EQ(instance->mNodes[1].mTranslationScale, Vector3(2, 2, 2));
}

} // namespace
} // namespace animation_test
