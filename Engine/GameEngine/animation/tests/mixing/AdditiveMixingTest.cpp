// Additive layering: from the first level down to the lowest additive
// priority, each level lets through L = min(1 + E · (pass-through · additive
// mix − 1)) of what lies below; additive parts are gathered scaled by the
// product P of the levels above them. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/tests/mixing/MixerTestSupport.h"

namespace animation_test {
namespace {

void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

void ExpectQuaternion(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

using AdditiveMixingTest = MixingTest;

// The level above has E = 0.5 and additive mix 0: it lets 1 − 0.5 through.
// The additive (0, 1, 0) at weight 0.5 samples as (0, 0.5, 0), and half of
// that shows. Its contribution of 0 leaves the value to the level above.
TEST_F(AdditiveMixingTest, AnAdditivePartUnderAPassThroughLevelAddsItsScaledSample)
{
    AnimationMixer<Vector3>* mixer = NewMixer<Vector3>();
    Add(*mixer, Playing(2, 0.5f, 0.0f), Vector3(1, 2, 3));
    Add(*mixer, Playing(1, 0.5f), Vector3(0, 1, 0), true);
    const ComputedValue<Vector3> out = Compute<Vector3>(*mixer);
    ExpectVector(out.mAdditiveValue, Vector3(0, 0.25f, 0));
    ExpectVector(out.mValue, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(out.mContribution, 0.5f);
    EXPECT_FLOAT_EQ(out.mPassThroughFactor, 0.5f);
    EXPECT_EQ(mixer->mMinAdditivePriority, 1);
}

TEST_F(AdditiveMixingTest, AFullPlainLevelWithoutAdditiveMixStopsTheAdditivePartsBelow)
{
    struct Row {
        std::string mName;
        float mAdditiveMix;
        int mLowerSamples;
        Vector3 mAdditive;
        float mPassThrough;
    };
    const std::vector<Row> rows = {
        // L = 1 + 1 · (1 · 0 − 1) = 0: P is 0 and the covering level ends the walk.
        {"additive mix 0 passes nothing", 0.0f, 0, Vector3(0, 0, 0), 0.0f},
        // L = 1: the level covers the value but not the additive layers.
        {"additive mix 1 passes everything", 1.0f, 1, Vector3(0, 1, 0), 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mName);
        AnimationMixer<Vector3>* mixer = NewMixer<Vector3>();
        Add(*mixer, Playing(2, 1.0f, row.mAdditiveMix), Vector3(1, 2, 3));
        FakeValue<Vector3>* lower = Add(*mixer, Playing(1, 1.0f), Vector3(0, 1, 0), true);
        const ComputedValue<Vector3> out = Compute<Vector3>(*mixer);
        EXPECT_EQ(lower->mSamples, row.mLowerSamples);
        ExpectVector(out.mAdditiveValue, row.mAdditive);
        ExpectVector(out.mValue, Vector3(1, 2, 3));
        EXPECT_FLOAT_EQ(out.mContribution, 1.0f);
        EXPECT_FLOAT_EQ(out.mPassThroughFactor, row.mPassThrough);
    }
}

TEST_F(AdditiveMixingTest, WithoutAdditivePartsThePassThroughStaysWhole)
{
    AnimationMixer<float>* mixer = NewMixer<float>();
    Add(*mixer, Playing(2, 1.0f), 4.0f);
    FakeValue<float>* lower = Add(*mixer, Playing(1, 1.0f), 8.0f);
    const ComputedValue<float> out = Compute<float>(*mixer);
    EXPECT_EQ(mixer->mMinAdditivePriority, AnimationMixerBase::kNoAdditivePriority);
    EXPECT_EQ(out.mValue, 4.0f);
    EXPECT_EQ(out.mPassThroughFactor, 1.0f);
    EXPECT_EQ(lower->mSamples, 0);
}

TEST_F(AdditiveMixingTest, AdditiveRotationsComposeInListOrderAndTurnPartlyUnderPassThrough)
{
    {
        SCOPED_TRACE("yaw then pitch: yaw ⊗ pitch = (0.5, 0.5, -0.5, 0.5)");
        AnimationMixer<Quaternion>* mixer = NewMixer<Quaternion>();
        Add(*mixer, Playing(2, 1.0f), kYaw90, true);
        Add(*mixer, Playing(1, 1.0f), kPitch90, true);
        const ComputedValue<Quaternion> out = Compute<Quaternion>(*mixer);
        ExpectQuaternion(out.mAdditiveValue, Quaternion(0.5f, 0.5f, -0.5f, 0.5f));
        EXPECT_EQ(out.mContribution, 0.0f);
    }
    {
        SCOPED_TRACE("under P = 0.5 a yaw of 90 turns 45");
        AnimationMixer<Quaternion>* mixer = NewMixer<Quaternion>();
        Add(*mixer, Playing(2, 0.5f, 0.0f), Quaternion::Identity);
        Add(*mixer, Playing(1, 1.0f), kYaw90, true);
        ExpectQuaternion(Compute<Quaternion>(*mixer).mAdditiveValue, kYaw45);
    }
}

// A part's translation is turned by the rotation gathered before it.
TEST_F(AdditiveMixingTest, AdditiveTranslationsTurnWithTheRotationGatheredBefore)
{
    const Transform yaw(kYaw90, Vector3());
    const Transform step(Quaternion::Identity, Vector3(1, 0, 0));
    struct Row {
        std::string mName;
        Transform mHigher, mLower;
        Vector3 mTranslation;
    };
    const std::vector<Row> rows = {
        {"the yaw first turns the step: +x goes to -z", yaw, step, Vector3(0, 0, -1)},
        {"the step first stays as it is", step, yaw, Vector3(1, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mName);
        AnimationMixer<Transform>* mixer = NewMixer<Transform>();
        Add(*mixer, Playing(2, 1.0f), row.mHigher, true);
        Add(*mixer, Playing(1, 1.0f), row.mLower, true);
        const ComputedValue<Transform> out = Compute<Transform>(*mixer);
        ExpectVector(out.mAdditiveValue.mTrans, row.mTranslation);
        ExpectQuaternion(out.mAdditiveValue.mRot, kYaw90);
        EXPECT_EQ(out.mContribution, 0.0f);
        EXPECT_EQ(out.mRotationContribution, 0.0f);
    }
}

TEST_F(AdditiveMixingTest, APausedControllerIsIgnoredCompletelyWhenTheMixerSkipsPaused)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipping paused" : "not skipping");
        AnimationMixer<Vector3>* mixer = NewMixer<Vector3>();
        if (skip)
            mixer->mFlags |= AnimationMixerBase::eMixerSkipPaused;
        PlaybackController* paused = Playing(2, 1.0f, 0.0f);
        paused->Pause();
        FakeValue<Vector3>* higher = Add(*mixer, paused, Vector3(1, 2, 3));
        FakeValue<Vector3>* lower = Add(*mixer, Playing(1, 1.0f), Vector3(0, 1, 0), true);
        ComputedValue<Vector3> start;
        start.mValue = Vector3(7, 7, 7);
        const ComputedValue<Vector3> out = Compute(*mixer, start);
        EXPECT_EQ(higher->mSamples, skip ? 0 : 1);
        EXPECT_EQ(lower->mSamples, skip ? 1 : 0);
        // Skipped, it neither covers the value nor holds back the additive part.
        ExpectVector(out.mValue, skip ? Vector3(7, 7, 7) : Vector3(1, 2, 3));
        EXPECT_FLOAT_EQ(out.mContribution, skip ? 0.0f : 1.0f);
        ExpectVector(out.mAdditiveValue, skip ? Vector3(0, 1, 0) : Vector3(0, 0, 0));
        EXPECT_FLOAT_EQ(out.mPassThroughFactor, skip ? 1.0f : 0.0f);
    }
}

} // namespace
} // namespace animation_test
