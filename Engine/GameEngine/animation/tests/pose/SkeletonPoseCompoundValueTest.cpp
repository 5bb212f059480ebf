/*
 * Checks how a compound gathers single-bone Transform values and writes them into one
 * SkeletonPose, first by itself and then as the pose mixer builds it. AddValue sorts the values
 * into plain and additive entries; ComputeValue finds the bone of each entry in the pose's
 * skeleton and scales the entry's weight by the incoming weight of that bone. Bone values are heap
 * objects that pass to the compound only when it takes them, so a test deletes the ones left out.
 * The fixture deletes the compounds it handed out before the base fixture is torn down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/pose/PoseTestSupport.h"
#include "containers/Set.h"
#include "meta/MetaClassDescription.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Compared with the captured console text as a whole, trailing space included, so a bone name
// logged after it would fail the tests.
constexpr const char* kMixLine = "Animation : Attempt to mix homogenous and non homogenous data in skeleton for bone ";

// Owns the compounds of a test through plain pointers. A compound put into mCompounds must not be
// deleted by the test as well.
class SkeletonPoseCompoundValueTest : public PoseMixingTest {
protected:
    void TearDown() override
    {
        // Deleting a compound also deletes the values it took, so this comes before the base
        // fixture releases its mixers' setup and rewinds the scratch heap.
        for (SkeletonPoseCompoundValue* compound : mCompounds)
            delete compound;
        PoseMixingTest::TearDown();
    }

    SkeletonPoseCompoundValue* NewCompound()
    {
        mCompounds.push_back(SkeletonPoseCompoundValue::Create());
        return mCompounds.back();
    }

    // A bone value the compound deletes.
    static FakeValue<Transform>* BoneValue(const char* bone, const Transform& sample, uint32_t flags = 0)
    {
        auto* value = new FakeValue<Transform>(sample);
        value->mName = Symbol(bone);
        // The ownership flag takes effect only once a compound holds the value. If AddValue leaves
        // it out, the caller still has to delete it.
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer | flags;
        return value;
    }

    std::vector<SkeletonPoseCompoundValue*> mCompounds;
};

TEST_F(SkeletonPoseCompoundValueTest, ABoneValueWritesItsBoneWithItsWeightAndNothingElse)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    // The entry weight 0.5 times the unit weight 1 gives the contribution of 0.5 expected below.
    ASSERT_TRUE(compound->AddValue(BoneValue("arm", At(1.0f, 2.0f, 3.0f, kYaw90)), 0.5f));
    SkeletonPose pose = NewPose();
    compound->ComputeValue(&pose, 0.0f, GetUnitWeights());

    const int arm = Bone("arm");
    EXPECT_THAT(pose.mpTransforms[arm], NearTransform(At(1.0f, 2.0f, 3.0f, kYaw90), 1e-6f));
    EXPECT_EQ(pose.mpContributions[arm], 0.5f);
    // One bone of five at 0.5 is more than nothing and less than the whole skeleton.
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_Some);
    for (const char* other : {"root", "spine", "hand", "leg"}) {
        EXPECT_EQ(pose.mpContributions[Bone(other)], 0.0f) << other;
        // A new pose starts with all-zero rotations, not identity, so even an identity transform
        // written to another bone would show here.
        EXPECT_EQ(pose.mpTransforms[Bone(other)].mRot, Quaternion(0.0f, 0.0f, 0.0f, 0.0f)) << other;
    }

    // Every bone at full weight covers the skeleton.
    SkeletonPoseCompoundValue* full = NewCompound();
    for (const char* bone : {"root", "spine", "arm", "hand", "leg"})
        full->AddValue(BoneValue(bone, At(0.0f, 0.0f, 0.0f)), 1.0f);
    SkeletonPose covered = NewPose();
    full->ComputeValue(&covered, 0.0f, GetUnitWeights());
    EXPECT_EQ(covered.mContributionState, SkeletonPose::eCoverage_All);
}

TEST_F(SkeletonPoseCompoundValueTest, IncomingWeightsScaleTheBonesAndNegligibleOnesAreNotSampled)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    FakeValue<Transform>* arm = BoneValue("arm", At(1.0f, 0.0f, 0.0f));
    FakeValue<Transform>* leg = BoneValue("leg", At(2.0f, 0.0f, 0.0f));
    compound->AddValue(arm, 0.5f);
    compound->AddValue(leg, 1.0f);
    SkeletonPose pose = NewPose();
    // Incoming weights are indexed by bone, so the array needs one for each bone of the pose. Arm
    // gives 0.5 * 0.5 = 0.25; leg gives 1 * 0.00001, small enough to be skipped before its value
    // is sampled.
    std::vector<float> weights(size_t(pose.mBoneCount), 0.5f);
    weights[size_t(Bone("leg"))] = 0.00001f;
    compound->ComputeValue(&pose, 0.0f, weights.data());
    EXPECT_EQ(pose.mpContributions[Bone("arm")], 0.25f);
    EXPECT_EQ(arm->mSamples, 1);
    EXPECT_EQ(leg->mSamples, 0);
}

TEST_F(SkeletonPoseCompoundValueTest, AdditiveValuesGoApartAndWriteTheAdditiveTransforms)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    ASSERT_TRUE(compound->AddValue(BoneValue("hand", At(0.0f, 3.0f, 0.0f), AnimationMixerBase::eValueAdditive), 1.0f));
    // A single additive value makes the compound report itself as additive, which is why plain and
    // additive bones need separate compounds in a mixer.
    EXPECT_TRUE(compound->IsAdditive());
    EXPECT_EQ(compound->GetEntries().GetSize(), 0);
    EXPECT_EQ(compound->GetAdditiveEntries().GetSize(), 1);

    SkeletonPose pose = NewPose();
    compound->ComputeValue(&pose, 0.0f, GetUnitWeights());
    EXPECT_THAT(pose.mpAdditiveTransforms[Bone("hand")], NearTransform(At(0.0f, 3.0f, 0.0f), 0.0f));
    // Additive values report no contribution: the coverage stays as it was.
    EXPECT_EQ(pose.mpContributions[Bone("hand")], 0.0f);
    EXPECT_EQ(pose.mContributionState, SkeletonPose::eCoverage_None);
}

TEST_F(SkeletonPoseCompoundValueTest, HomogeneousAndNonHomogeneousBoneDataDoNotMix)
{
    constexpr uint32_t kHomogeneous = AnimationMixerBase::eValueHomogeneous;
    SkeletonPoseCompoundValue* compound = NewCompound();
    ASSERT_TRUE(compound->AddValue(BoneValue("arm", At(0.0f, 0.0f, 0.0f), kHomogeneous), 1.0f));
    // The first value taken decides the homogeneity of the compound, and later values have to
    // match it.
    EXPECT_TRUE(compound->mFlags & kHomogeneous);

    FakeValue<Transform>* refused = BoneValue("leg", At(0.0f, 0.0f, 0.0f));
    // Cleared so that the list compared below holds only what the refusal logs.
    mCapture.Clear();
    EXPECT_FALSE(compound->AddValue(refused, 1.0f));
    EXPECT_THAT(ConsoleTexts(), ElementsAre(kMixLine));
    EXPECT_EQ(compound->FindEntry(Symbol("leg")), nullptr);
    // A refused value was not taken over, so it is still the test's to delete.
    delete refused;

    // Homogeneous data is kept out of the collected names.
    Set<Symbol> names;
    compound->CollectValueNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(SkeletonPoseCompoundValueTest, NegligibleWeightsAndRepeatedBonesAddNothingAndSucceed)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    FakeValue<Transform>* zero = BoneValue("arm", At(0.0f, 0.0f, 0.0f));
    // True means that nothing went wrong, not that the value was taken: the same pointer can be
    // offered twice and is deleted here afterwards.
    EXPECT_TRUE(compound->AddValue(zero, 0.0f));
    EXPECT_TRUE(compound->AddValue(zero, 0.00001f));
    EXPECT_EQ(compound->GetEntries().GetSize(), 0);
    delete zero;

    FakeValue<Transform>* first = BoneValue("arm", At(1.0f, 0.0f, 0.0f));
    FakeValue<Transform>* second = BoneValue("arm", At(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(compound->AddValue(first, 1.0f));
    EXPECT_TRUE(compound->AddValue(second, 1.0f));
    ASSERT_EQ(compound->GetEntries().GetSize(), 1);
    // The first value for a bone wins. The second is dropped although AddValue returned true, so
    // it has to be deleted by hand.
    EXPECT_EQ(compound->FindEntry(Symbol("arm"))->mpValue, first);
    delete second;
}

TEST_F(SkeletonPoseCompoundValueTest, BonesAreLookedUpAgainAfterAnAdditionAndForAnotherSkeleton)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    compound->AddValue(BoneValue("arm", At(1.0f, 0.0f, 0.0f)), 1.0f);
    // The skeleton has no such joint. The entry stays in the compound with bone index -1 and is
    // passed over when the pose is written.
    compound->AddValue(BoneValue("tail", At(9.0f, 0.0f, 0.0f)), 1.0f);
    SkeletonPose pose = NewPose();
    compound->ComputeValue(&pose, 0.0f, GetUnitWeights());
    EXPECT_EQ(compound->FindEntry(Symbol("tail"))->mBoneIndex, -1);

    // Bone indices were already looked up by the ComputeValue above. Without a new lookup the
    // added entry would have no bone to write to.
    compound->AddValue(BoneValue("leg", At(2.0f, 0.0f, 0.0f)), 1.0f);
    compound->ComputeValue(&pose, 0.0f, GetUnitWeights());
    EXPECT_THAT(pose.mpTransforms[Bone("leg")], NearTransform(At(2.0f, 0.0f, 0.0f), 0.0f));

    // Another skeleton, in another order and without a leg.
    std::unique_ptr<Skeleton> other = SkeletonOf({"tail", "arm"});
    // Arm was bone 2 in the five-joint chain and is bone 1 here. An index kept from the first
    // skeleton would write past the end of this two-bone pose.
    SkeletonPose otherPose = NewPose(other.get());
    compound->ComputeValue(&otherPose, 0.0f, GetUnitWeights());
    EXPECT_THAT(otherPose.mpTransforms[0], NearTransform(At(9.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_THAT(otherPose.mpTransforms[1], NearTransform(At(1.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_EQ(compound->FindEntry(Symbol("leg"))->mBoneIndex, -1);
    // The missing leg does not count against coverage: tail and arm at weight 1 fill both bones.
    EXPECT_EQ(otherPose.mContributionState, SkeletonPose::eCoverage_All);
}

TEST_F(SkeletonPoseCompoundValueTest, ADescriptionCopyStartsEmptyAndDescribesACompound)
{
    SkeletonPoseCompoundValue* compound = NewCompound();
    compound->mName = Symbol("SkeletonPose");
    compound->SetValueKind(8);
    compound->AddValue(BoneValue("arm", At(1.0f, 0.0f, 0.0f)), 1.0f);

    MetaClassDescription* d = GetMetaClassDescription<SkeletonPoseCompoundValue>();
    EXPECT_EQ(std::string(d->mTypeName), "SkeletonPoseCompoundValue");
    EXPECT_EQ(compound->GetMetaClassDescription(), d);
    EXPECT_EQ(compound->GetValueType(), GetMetaClassDescription<SkeletonPose>());
    auto* copy = static_cast<SkeletonPoseCompoundValue*>(d->New());
    ASSERT_NE(copy, nullptr);
    // New returned a constructed object. It is destroyed in place so that CopyConstruct gets raw
    // storage, and the fixture later deletes the copy built there.
    copy->~SkeletonPoseCompoundValue();
    d->CopyConstruct(copy, compound);
    mCompounds.push_back(copy);
    EXPECT_EQ(copy->mName, compound->mName);
    EXPECT_EQ(copy->GetValueKind(), 8);
    // Name and kind are copied but entries are not, since two compounds holding the same owned
    // values would both delete them.
    EXPECT_EQ(copy->GetEntries().GetSize(), 0);
}

TEST_F(SkeletonPoseCompoundValueTest, ThePoseMixerGathersOneControllersBoneValuesIntoTwoCompounds)
{
    BlockPool* pool = SkeletonPoseCompoundValue::Pool();
    // The pool is shared, so usage is measured against this starting point and not against zero.
    const size_t used = pool->GetUsedBytes();
    // A compound's block, and its entries' (up to 4 here) when they come from the same size class.
    const bool entriesShareThePool = BlockPool::GetPoolForSize(4 * sizeof(SkeletonPoseCompoundValue::Entry)) == pool;
    const size_t perCompound = pool->GetBlockSize() * (entriesShareThePool ? 2 : 1);
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    mixer->mName = Symbol("SkeletonPose");
    PlaybackController* controller = Playing(1, 1.0f);
    for (const char* bone : {"arm", "hand", "leg"})
        AddBone(*mixer, controller, bone, At(0.0f, 0.0f, 0.0f));
    // Three bones from one controller share one compound and therefore one mixer entry.
    EXPECT_EQ(EntryCount(*mixer), 1);
    EXPECT_EQ(pool->GetUsedBytes(), used + perCompound);

    AddBone(*mixer, controller, "spine", At(0.0f, 0.0f, 0.0f), true);
    AddBone(*mixer, controller, "root", At(0.0f, 0.0f, 0.0f), true);
    ASSERT_EQ(EntryCount(*mixer), 2);
    // Plain and additive bones of one controller make two compounds: four blocks above the start
    // when entries share the pool, two when they do not.
    EXPECT_EQ(pool->GetUsedBytes(), used + 2 * perCompound);
    // Another controller's bones are a contribution of their own.
    PlaybackController* other = Playing(1, 1.0f);
    AddBone(*mixer, other, "arm", At(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(EntryCount(*mixer), 3);

    std::vector<int> sizes;
    // EntryCount adds up both lists, but the loop walks only the active one, so the entries have
    // to be sorted into it first.
    mixer->RebuildActiveList();
    for (AnimationMixerValueInfo* e = mixer->mActiveValues.GetHead(); e; e = mixer->mActiveValues.Next(e)) {
        auto* compound = dynamic_cast<SkeletonPoseCompoundValue*>(e->mpValue);
        ASSERT_NE(compound, nullptr);
        EXPECT_EQ(compound->mName, Symbol("SkeletonPose"));
        EXPECT_EQ(compound->GetValueKind(), 8);
        EXPECT_TRUE(compound->mFlags & AnimationMixerBase::eValueOwnedByMixer);
        sizes.push_back(compound->GetEntries().GetSize() + compound->GetAdditiveEntries().GetSize());
    }
    // Three plain and two additive bones of the first controller, and one of the other. The order
    // of entries is left open.
    EXPECT_THAT(sizes, UnorderedElementsAre(3, 2, 1));

    Set<Symbol> names;
    mixer->CollectValueNames(names);
    // Both controllers supplied an arm, yet the set holds the name once.
    EXPECT_THAT(names,
                UnorderedElementsAre(Symbol("arm"), Symbol("hand"), Symbol("leg"), Symbol("spine"), Symbol("root")));

    // One call removes both the plain and the additive compound of the controller, so two calls
    // empty all three entries.
    EXPECT_TRUE(mixer->RemoveValue(controller));
    EXPECT_TRUE(mixer->RemoveValue(other));
    EXPECT_EQ(EntryCount(*mixer), 0);
    // Back at the starting figure, so the compounds and their entry arrays have returned their
    // blocks.
    EXPECT_EQ(pool->GetUsedBytes(), used);
}

TEST_F(SkeletonPoseCompoundValueTest, ThePoseMixerRefusesMixedHomogeneityAndIgnoresNegligibleWeights)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    PlaybackController* controller = Playing(1, 1.0f);
    // Here the first bone is not homogeneous and the later one is, the reverse of the compound's
    // own test above.
    FakeValue<Transform>* homogeneous = AddBone(*mixer, controller, "arm", At(0.0f, 0.0f, 0.0f));
    (void)homogeneous;
    auto* mixed = new FakeValue<Transform>(At(0.0f, 0.0f, 0.0f));
    mixed->mName = Symbol("leg");
    mixed->mFlags |= AnimationMixerBase::eValueHomogeneous;
    mCapture.Clear();
    const float weight = 1.0f;
    // The refusal is seen through the console line and the entry counts, as no result is read from
    // this call.
    mixer->AddValue(controller, mixed, &weight, 0);
    EXPECT_THAT(ConsoleTexts(), ElementsAre(kMixLine));
    delete mixed;

    // Not taken: its owner keeps it.
    delete AddBone(*mixer, controller, "hand", At(0.0f, 0.0f, 0.0f), false, 0.0f);
    mixer->RebuildActiveList();
    // The head is dereferenced without a check, which relies on the rebuild above having made the
    // arm's entry active.
    auto* compound = dynamic_cast<SkeletonPoseCompoundValue*>(mixer->mActiveValues.GetHead()->mpValue);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetEntries().GetSize(), 1);
    EXPECT_EQ(EntryCount(*mixer), 1);
}

TEST_F(SkeletonPoseCompoundValueTest, ACopiedPoseMixerStartsWithoutContributions)
{
    AnimationMixer<SkeletonPose>* mixer = NewMixer<SkeletonPose>();
    AddBone(*mixer, Playing(1, 1.0f), "arm", At(0.0f, 0.0f, 0.0f));
    MetaClassDescription* d = GetMetaClassDescription<AnimationMixer<SkeletonPose>>();
    auto* copy = static_cast<AnimationMixer<SkeletonPose>*>(d->New());
    ASSERT_NE(copy, nullptr);
    // As with the compound's copy, the object is destroyed in place so that the copy is
    // constructed in raw storage.
    copy->~AnimationMixer<SkeletonPose>();
    d->CopyConstruct(copy, mixer);
    // Handed to the fixture's mixer list, so the test does not delete the copy itself.
    mMixers.emplace_back(copy);
    EXPECT_EQ(EntryCount(*copy), 0);
}

} // namespace
} // namespace animation_test
