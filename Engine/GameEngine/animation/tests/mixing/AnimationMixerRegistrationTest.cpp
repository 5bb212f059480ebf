/*
 * Checks how mixers are made through class descriptions: which types carry the operation that
 * makes one, how that operation answers unusual input, and what a new or copied mixer holds.
 * Registration puts the operation on a linked list in each type's description, and the tests walk
 * that list or call the operation they find. The copy test uses the description as well, to make,
 * copy, destroy and delete its objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/AnimationMixerRegistration.h"
#include "animation/tests/mixing/MixerTestSupport.h"

namespace animation_test {
namespace {

using testing::ElementsAre;

// Collects every match by walking the list itself, because GetOperation hands back one operation
// and would hide a duplicate.
std::vector<MetaOperationDescription*> OperationsWithId(MetaClassDescription* d, int id)
{
    std::vector<MetaOperationDescription*> found;
    for (MetaOperationDescription* op = d->mFirstOperation; op; op = op->mNext)
        if (op->mId == id)
            found.push_back(op);
    return found;
}

using AnimationMixerRegistrationTest = MixingTest;

TEST_F(AnimationMixerRegistrationTest, EachMixableTypeHoldsOneCreateMixerOperationInThePassOrder)
{
    std::vector<std::string> names;
    for (const AnimationMixerType& type : GetAnimationMixerTypes())
        names.push_back(type.mGetDescription()->mTypeName);
    // The order is part of the check, so adding a type to the table or moving one means changing
    // this list as well.
    EXPECT_THAT(names, ElementsAre("Vector3", "Quaternion", "Transform", "float", "int", "bool", "String", "Color",
                                   "AnimOrChore", "PhonemeKey", "Polar", "SkeletonPose"));

    std::vector<MetaOperationDescription*> first;
    for (const AnimationMixerType& type : GetAnimationMixerTypes()) {
        MetaClassDescription* d = type.mGetDescription();
        const std::vector<MetaOperationDescription*> ops = OperationsWithId(d, eMetaOpCreateAnimationMixer);
        ASSERT_EQ(ops.size(), 1u) << d->mTypeName;
        // Keeps the pointers, so that the second pass can tell the same entry from a new one that
        // merely looks equal.
        first.push_back(ops[0]);
    }
    // Again: the same single entries.
    RegisterAnimationMixerOperations();
    for (size_t i = 0; i < first.size(); ++i) {
        MetaClassDescription* d = GetAnimationMixerTypes()[i].mGetDescription();
        EXPECT_THAT(OperationsWithId(d, eMetaOpCreateAnimationMixer), ElementsAre(first[i])) << d->mTypeName;
    }
    // A type that cannot be mixed has none.
    EXPECT_EQ(GetMetaClassDescription<Vector2>()->GetOperation(eMetaOpCreateAnimationMixer), nullptr);
}

TEST_F(AnimationMixerRegistrationTest, ANonZeroSelectorMakesNoMixerAndStillSucceeds)
{
    MetaClassDescription* d = GetMetaClassDescription<Transform>();
    MetaOperation create = d->GetOperation(eMetaOpCreateAnimationMixer);
    ASSERT_NE(create, nullptr);
    CreateAnimationMixerInfo info;
    info.mSelector = 1;
    // This pointer is never followed: it only makes the field non-null beforehand, so that finding
    // null afterwards proves the operation wrote to it.
    info.mpResult = reinterpret_cast<AnimationValueInterfaceBase*>(&info);
    EXPECT_EQ(create(nullptr, d, nullptr, &info), eMetaOp_Succeed);
    EXPECT_EQ(info.mpResult, nullptr);
    EXPECT_EQ(create(nullptr, d, nullptr, nullptr), eMetaOp_Fail);
}

TEST_F(AnimationMixerRegistrationTest, ANewMixerIsEmptyAndDescribesItself)
{
    std::unique_ptr<AnimationMixer<Transform>> mixer = MakeMixer<Transform>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetMinTime(), 10000.0f);
    EXPECT_EQ(mixer->GetMaxTime(), 0.0f);
    EXPECT_EQ(mixer->AsMixer(), static_cast<AnimationMixerInterface*>(mixer.get()));
    EXPECT_FALSE(mixer->IsConstant());
    // IsEmpty does not reflect the two lists: it is false here although both are empty.
    EXPECT_FALSE(mixer->IsEmpty());
    EXPECT_EQ(mixer->GetKeys(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(mixer->GetValueType(), GetMetaClassDescription<Transform>());
    EXPECT_EQ(mixer->mFlags, 0u);
    EXPECT_EQ(mixer->mMinAdditivePriority, AnimationMixerBase::kNoAdditivePriority);
    EXPECT_TRUE(mixer->mActiveValues.IsEmpty());
    EXPECT_TRUE(mixer->mInactiveValues.IsEmpty());

    MetaClassDescription* d = mixer->GetMetaClassDescription();
    EXPECT_STREQ(d->mTypeName, "AnimationMixer<Transform>");
    EXPECT_EQ(d->mSize, sizeof(AnimationMixer<Transform>));
    ASSERT_NE(d->mFirstMember, nullptr);
    EXPECT_STREQ(d->mFirstMember->mName, "Baseclass_AnimationValueInterfaceBase");
    EXPECT_EQ(d->mFirstMember->mFlags & eMetaMember_BaseClass, uint32_t(eMetaMember_BaseClass));
    // Offset 0 means that a pointer to the base part and one to the whole mixer hold the same
    // address, which fits the comparison through void pointers below.
    EXPECT_EQ(d->mFirstMember->mOffset, 0u);
    EXPECT_EQ(d->mFirstMember->mNext, nullptr);
    EXPECT_EQ(d->mFirstOperation, nullptr);

    void* object = static_cast<AnimationValueInterfaceBase*>(mixer.get());
    MetaClassDescription* dynamic = nullptr;
    d->GetDynamicClassDescription(&object, &dynamic);
    EXPECT_EQ(dynamic, d);
    EXPECT_EQ(object, mixer.get());
}

// A copy shares no entry with its source and sits in no enclosing mixer.
TEST_F(AnimationMixerRegistrationTest, ACopyStartsWithoutContributionsOrParent)
{
    MetaClassDescription* d = GetMetaClassDescription<AnimationMixer<float>>();
    AnimationMixer<float>* outer = NewMixer<float>();
    auto* source = static_cast<AnimationMixer<float>*>(d->New());
    ASSERT_NE(source, nullptr);
    source->mName = Symbol("mouth_open");
    // An additive entry at priority 3 makes copied state distinguishable from fresh state: after
    // the source's rebuild mMinAdditivePriority is 3, not the marker for none.
    Add(*source, Playing(3, 1.0f), 2.0f, true);
    PlaybackController* outerController = Playing(1, 1.0f);
    outer->AddValue(outerController, source, GetUnitWeights(), 0);
    source->RebuildActiveList();
    ASSERT_EQ(source->mpParentMixer.get(), outer);

    // Raw bytes with the mixer's size and alignment, because CopyConstruct builds in place. No
    // destructor runs for them by itself, hence the Destroy call further down.
    alignas(AnimationMixer<float>) unsigned char storage[sizeof(AnimationMixer<float>)];
    d->CopyConstruct(storage, source);
    auto* copy = reinterpret_cast<AnimationMixer<float>*>(storage);
    EXPECT_EQ(copy->mName, Symbol("mouth_open"));
    // Copied as it stood, although the entry that gave the 3 stays behind with the source.
    EXPECT_EQ(copy->mMinAdditivePriority, 3);
    EXPECT_EQ(copy->mpParentMixer.get(), nullptr);
    EXPECT_TRUE(copy->mActiveValues.IsEmpty());
    EXPECT_TRUE(copy->mInactiveValues.IsEmpty());
    // Its first use settles the flags it copied.
    EXPECT_EQ(Compute<float>(*copy).mContribution, 0.0f);
    EXPECT_EQ(copy->mFlags & AnimationMixerBase::eValueAdditive, 0u);
    EXPECT_EQ(copy->mMinAdditivePriority, AnimationMixerBase::kNoAdditivePriority);
    d->Destroy(copy);

    // The entry does not own the source: it survives its entry, and the
    // description deletes it.
    EXPECT_TRUE(outer->RemoveValue(outerController));
    EXPECT_EQ(source->mpParentMixer.get(), nullptr);
    d->Delete(source);
}

} // namespace
} // namespace animation_test
