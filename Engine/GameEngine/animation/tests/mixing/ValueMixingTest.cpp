// The per-type rules of value mixing. Every expected value is worked out by
// hand from the rules: a level's value is its records' weighted sum (weights
// ck / S), levels layer from the lowest priority up with w = C / M, and the
// discrete types switch instead of blending.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "animation/mixing/ValueMixingRules.h"
#include "animation/tests/mixing/MixerTestSupport.h"

namespace animation_test {
namespace {

// When mSamples is given it needs one entry per part, because Run reads it by the part's index. It
// is spelled out where a part must not be sampled at all, as in {1, 0} for a level hidden by the
// one above it.
template <class T>
struct Case {
    Case(std::string name, std::vector<Part<T>> parts, T value, float contribution, std::vector<int> samples = {})
        : mName(std::move(name)), mParts(std::move(parts)), mValue(std::move(value)), mContribution(contribution),
          mSamples(std::move(samples))
    {
    }
    std::string mName;
    std::vector<Part<T>> mParts;
    T mValue;
    float mContribution;
    std::vector<int> mSamples; // per part, in the order added; empty: each once
};

// Checks a table of cases the same way for any value type. Only the comparison of the value
// varies, since an int must match exactly while a rotation has two equal forms; the contribution
// and the sample counts are compared here for all types.
class ValueMixingTest : public MixingTest {
protected:
    // Runs each case on a fresh mixer; the value starts from `untouched` so
    // that a case without any level result shows it.
    template <class T, class Check>
    void Run(const std::vector<Case<T>>& cases, Check check, const T& untouched = T{})
    {
        for (const Case<T>& c : cases) {
            SCOPED_TRACE(c.mName);
            std::vector<FakeValue<T>*> fakes;
            // Build adds the parts in order, so fakes[i] belongs to mParts[i]. The mixer's entries
            // own the fakes and the mixer stays in mMixers until TearDown, so their counters can
            // still be read after the evaluation.
            AnimationMixer<T>* mixer = Build(c.mParts, &fakes);
            ComputedValue<T> start;
            start.mValue = untouched;
            const ComputedValue<T> out = Compute(*mixer, start);
            check(out.mValue, c.mValue);
            EXPECT_FLOAT_EQ(out.mContribution, c.mContribution);
            for (size_t i = 0; i < fakes.size(); ++i)
                EXPECT_EQ(fakes[i]->mSamples, c.mSamples.empty() ? 1 : c.mSamples[i]) << "part " << i;
        }
    }
};

// Exact comparison works even for the float table: its blending weights are 0.25, 0.5, 0.75 and 1,
// which binary floats hold exactly, so no rounding enters the sums.
template <class T>
void ExpectEqual(const T& actual, const T& expected)
{
    EXPECT_EQ(actual, expected);
}

TEST_F(ValueMixingTest, FloatLevelsBlendByWeightAndCoveringLevelsHideTheRest)
{
    // In the first case S is 1, so the value is 0.5 * 2 + 0.5 * 4 = 3, while the contribution is
    // the larger 0.5 and not the sum 1. In the three-level case the two upper halves do not add up
    // to a cover: the lowest level is still sampled, and the result 20 depends on it. The start
    // value 99 is expected by the last case alone, so a mixer that wrongly wrote nothing would
    // fail the others.
    Run<float>(
        {
            {"one level: the largest contribution, not the sum", {{1, 0.5f, 2.0f}, {1, 0.5f, 4.0f}}, 3.0f, 0.5f},
            {"a single weak level keeps its own value", {{1, 0.25f, 8.0f}}, 8.0f, 0.25f},
            {"a half level over a full one blends halfway", {{2, 0.5f, 10.0f}, {1, 1.0f, 0.0f}}, 5.0f, 1.0f},
            {"a full level above hides the one below, unsampled",
             {{2, 1.0f, 0.0f}, {1, 0.5f, 10.0f}},
             0.0f,
             1.0f,
             {1, 0}},
            // 0 under 20 by 0.5 gives 10, under 30 by 0.5 gives 20.
            {"three levels layer from the lowest up",
             {{3, 0.5f, 30.0f}, {2, 0.5f, 20.0f}, {1, 1.0f, 0.0f}},
             20.0f,
             1.0f},
            // Weights 1 and 3 of 4.
            {"weights within a level", {{1, 0.25f, 4.0f}, {1, 0.75f, 8.0f}}, 7.0f, 0.75f},
            {"nothing above the threshold leaves the value", {{1, 1.0f, 5.0f, false, 0.000005f}}, 99.0f, 0.0f},
        },
        ExpectEqual<float>, 99.0f);
}

TEST_F(ValueMixingTest, IntTruncatesEachTermAndEachLayeringStep)
{
    // Truncation goes toward zero, so -2.5 becomes -2 where rounding down would give -3. In the
    // last case the levels lie 4294967295 apart, more than an int holds; half of that truncates to
    // 2147483647, and -2147483648 + 2147483647 = -1. A float would round the distance to 2^32 and
    // end at 0. The lowest int is written as -2147483647 - 1 because 2147483648 is not an int
    // literal.
    Run<int>(
        {
            {"trunc(0.5) + trunc(1.0)", {{1, 0.5f, 1}, {1, 0.5f, 2}}, 1, 0.5f},
            {"0 + trunc(2.5)", {{2, 0.5f, 5}, {1, 1.0f, 0}}, 2, 1.0f},
            {"toward zero below zero: 0 + trunc(-2.5)", {{2, 0.5f, -5}, {1, 1.0f, 0}}, -2, 1.0f},
            {"far ends do not overflow", {{2, 1.0f, 2147483647}, {1, 1.0f, -2147483647 - 1}}, 2147483647, 1.0f, {1, 0}},
            // -2^31 + trunc((2^32 - 1) / 2)
            {"layering far apart stays in range", {{2, 0.5f, 2147483647}, {1, 1.0f, -2147483647 - 1}}, -1, 1.0f},
        },
        ExpectEqual<int>);
}

// Parts are added in order; equal priorities come out newest first, so the
// part added first is the last in its level.
TEST_F(ValueMixingTest, BoolTakesTheLastOfALevelAndSwitchesLevelsFromHalfWeight)
{
    // Within a level the weights do not matter: true at 0.1 wins over false at 0.9 when it comes
    // last. Between levels C / M decides, so 0.5 / 1 switches and 0.49 / 1 does not. A level that
    // switches at half weight does not cover, so the one below is still sampled once.
    Run<bool>(
        {
            {"false added first is last in the level", {{1, 0.9f, false}, {1, 0.1f, true}}, false, 0.9f},
            {"true added first is last in the level", {{1, 0.1f, true}, {1, 0.9f, false}}, true, 0.9f},
            {"half the largest replaces the level below", {{2, 0.5f, true}, {1, 1.0f, false}}, true, 1.0f},
            {"less than half does not", {{2, 0.49f, true}, {1, 1.0f, false}}, false, 1.0f},
        },
        ExpectEqual<bool>);
}

TEST_F(ValueMixingTest, StringSwitchesLikeBool)
{
    const String walk("walk_cycle_with_a_long_name");
    const String run("run");
    // No case expects "untouched", so a level that failed to write its text would show. Only the
    // last case skips the lower level: at 0.5 the upper text wins too, but both are sampled.
    Run<String>(
        {
            {"the last of a level", {{1, 0.9f, run}, {1, 0.1f, walk}}, run, 0.9f},
            {"half the largest replaces the level below", {{2, 0.5f, walk}, {1, 1.0f, run}}, walk, 1.0f},
            {"less than half does not", {{2, 0.4f, walk}, {1, 1.0f, run}}, run, 1.0f},
            {"a covering level hides the rest", {{2, 1.0f, walk}, {1, 1.0f, run}}, walk, 1.0f, {1, 0}},
        },
        ExpectEqual<String>, String("untouched"));
}

// Here priority works the other way round from the other types, and weight has no say in the
// choice. The contribution is still the largest of all levels, so in the first case the key comes
// from the level at 0.3 while 0.6 is reported.
TEST_F(ValueMixingTest, PhonemeKeysTakeTheLevelOfLowestPriority)
{
    PhonemeKey aa;
    aa.mPhoneme = Symbol("AA");
    PhonemeKey ee;
    ee.mPhoneme = Symbol("EE");
    ee.mHoldTime = 0.25f;
    Run<PhonemeKey>(
        {
            {"the lower level, though weaker", {{2, 0.6f, aa}, {1, 0.3f, ee}}, ee, 0.6f},
            {"the lower level, though stronger", {{2, 0.3f, aa}, {1, 0.6f, ee}}, ee, 0.6f},
        },
        [](const PhonemeKey& actual, const PhonemeKey& expected) {
            EXPECT_TRUE(PhonemeKey::Equivalent(actual, expected));
        });
}

// Component by component, within a few units in the last place.
template <class T>
void ExpectComponents(const T& actual, const T& expected)
{
    // The components of the first argument are passed on as mutable floats, so the const value is
    // copied first.
    T a = actual;
    ForEachComponent(a, expected, [](float& x, float e) { EXPECT_FLOAT_EQ(x, e); });
}

TEST_F(ValueMixingTest, VectorsPolarsAndColorsBlendPerComponent)
{
    // In the second case w is 0.25 / 1, so z goes from 8 a quarter of the way to 4 and gives 7,
    // and x and y go from 0 to 1.
    Run<Vector3>({{"one level", {{1, 0.5f, {2, 0, 0}}, {1, 0.5f, {0, 4, 0}}}, {1, 2, 0}, 0.5f},
                  {"two levels", {{2, 0.25f, {4, 4, 4}}, {1, 1.0f, {0, 0, 8}}}, {1, 1, 7}, 1.0f}},
                 ExpectComponents<Vector3>);
    // Angles are plain numbers: 350 and 10 meet at 180, not at 0.
    Run<Polar>({{"two levels", {{2, 0.5f, {2, 10, 0}}, {1, 1.0f, {0, 0, 4}}}, {1, 5, 2}, 1.0f},
                {"no angle wrapping", {{1, 0.5f, {1, 350, 0}}, {1, 0.5f, {1, 10, 0}}}, {1, 180, 0}, 0.5f}},
               ExpectComponents<Polar>);
    // Alpha is weighted like any other channel and does not scale the colour: 0.25 * 1 + 0.75 * 0
    // = 0.25.
    Run<Color>({{"weights 1 and 3 of 4",
                 {{1, 0.25f, {1, 0, 0, 1}}, {1, 0.75f, {0, 1, 0, 0}}},
                 {0.25f, 0.75f, 0, 0.25f},
                 0.75f}},
               ExpectComponents<Color>);
}

void ExpectRotation(const Quaternion& actual, const Quaternion& expected)
{
    // q and −q are one rotation.
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, 1e-6f);
    // The first check alone would pass a wrong rotation of the wrong length: a quaternion of
    // length 2 whose direction has a dot product of 0.5 with the expected one also gives 1.
    // Requiring unit length as well rules that out.
    EXPECT_NEAR(actual.Dot(actual), 1.0f, 1e-6f);
}

TEST_F(ValueMixingTest, RotationsOfOppositeSignDoNotCancelAndComeOutUnit)
{
    // Summed as they stand, q and -q would give zero, which cannot be normalised, so signs have to
    // be aligned before adding. The last case needs the same between levels: halfway from
    // -identity to the quarter turn without a flip would be a turn of 225 degrees instead of 45.
    Run<Quaternion>(
        {
            {"q and -q in one level", {{1, 0.5f, kYaw90}, {1, 0.5f, -kYaw90}}, kYaw90, 0.5f},
            {"a single level is normalised", {{1, 0.5f, kYaw90 * 2.0f}}, kYaw90, 0.5f},
            {"a half level over the identity turns halfway",
             {{2, 0.5f, kYaw90}, {1, 1.0f, Quaternion::Identity}},
             kYaw45,
             1.0f},
            {"the lower level's -q is the shorter way",
             {{2, 0.5f, kYaw90}, {1, 1.0f, -Quaternion::Identity}},
             kYaw45,
             1.0f},
        },
        ExpectRotation);
}

TEST_F(ValueMixingTest, TransformsWeightPositionAndRotationApart)
{
    // Position and rotation each have their own contribution, which Part cannot express, so this
    // test has its own table and loop. A lower level may be skipped only when both are covered. In
    // the third case it is sampled for its rotation, yet its position (0, 0, 4) must not show in
    // the result.
    struct TransformCase {
        std::string mName;
        // priority, position factor, rotation factor, sample
        std::vector<std::tuple<int, float, float, Transform>> mParts;
        Transform mValue;
        float mPosition, mRotation;
        std::vector<int> mSamples;
    };
    const Transform moved(Quaternion::Identity, Vector3(2, 0, 0));
    const Transform turned(kYaw90, Vector3(0, 0, 4));
    const std::vector<TransformCase> cases = {
        {"position from one, rotation from the other",
         {{1, 1.0f, 0.0f, moved}, {1, 0.0f, 1.0f, turned}},
         Transform(kYaw90, Vector3(2, 0, 0)),
         1.0f,
         1.0f,
         {1, 1}},
        {"both covered: the lower level is not sampled",
         {{2, 1.0f, 1.0f, moved}, {1, 1.0f, 1.0f, turned}},
         moved,
         1.0f,
         1.0f,
         {1, 0}},
        {"the position alone covered: the lower level still turns it",
         {{2, 1.0f, 0.5f, moved}, {1, 1.0f, 1.0f, turned}},
         Transform(kYaw45, Vector3(2, 0, 0)),
         1.0f,
         1.0f,
         {1, 1}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.mName);
        AnimationMixer<Transform>* mixer = NewMixer<Transform>();
        std::vector<FakeValue<Transform>*> fakes;
        for (const auto& [priority, position, rotation, sample] : c.mParts) {
            // Every controller contributes 1, so the factors alone decide what a fake reports.
            // They can be set after the value is added because the fake reads them when it is
            // sampled.
            fakes.push_back(Add(*mixer, Playing(priority, 1.0f), sample));
            fakes.back()->mFactor = position;
            fakes.back()->mRotationFactor = rotation;
        }
        // The type is named because it cannot be deduced from the mixer, which is passed as its
        // untyped base.
        const ComputedValue<Transform> out = Compute<Transform>(*mixer);
        ExpectRotation(out.mValue.mRot, c.mValue.mRot);
        EXPECT_FLOAT_EQ(out.mValue.mTrans.x, c.mValue.mTrans.x);
        EXPECT_FLOAT_EQ(out.mValue.mTrans.y, c.mValue.mTrans.y);
        EXPECT_FLOAT_EQ(out.mValue.mTrans.z, c.mValue.mTrans.z);
        EXPECT_FLOAT_EQ(out.mContribution, c.mPosition);
        EXPECT_FLOAT_EQ(out.mRotationContribution, c.mRotation);
        for (size_t i = 0; i < fakes.size(); ++i)
            EXPECT_EQ(fakes[i]->mSamples, c.mSamples[i]) << "part " << i;
    }
}

TEST_F(ValueMixingTest, AnEmptyMixerReportsNothingAndTouchesNothingElse)
{
    AnimationMixer<Transform>* mixer = NewMixer<Transform>();
    // The record starts with values that are not blank, so that both kinds of change would show:
    // the contributions must be overwritten with 0, while the transform and the pass-through
    // factor must stay.
    ComputedValue<Transform> start;
    start.mValue.mTrans = Vector3(1, 2, 3);
    start.SetContribution(0.5f);
    start.mPassThroughFactor = 0.25f;
    const ComputedValue<Transform> out = Compute(*mixer, start);
    EXPECT_EQ(out.mValue, start.mValue);
    EXPECT_EQ(out.mContribution, 0.0f);
    EXPECT_EQ(out.mRotationContribution, 0.0f);
    EXPECT_EQ(out.mPassThroughFactor, 0.25f);

    // A stopped controller's entry stays parked.
    Add(*mixer, New(), Transform());
    EXPECT_EQ(Compute(*mixer, start).mContribution, 0.0f);
}

TEST_F(ValueMixingTest, EachContributionIsSampledAtItsControllersTimeWhateverTheTimeAsked)
{
    AnimationMixer<float>* mixer = NewMixer<float>();
    PlaybackController* controller = Playing(1, 0.5f);
    controller->SetTime(0.75f);
    FakeValue<float>* value = Add(*mixer, controller, 3.0f);
    float scale = 1.0f;
    // Both times must lead to the same sample time, the controller's own. The fake's last time
    // starts at -1 and is set only by sampling, so it shows which time the mixer really passed on.
    for (float time : {0.0f, 123.0f}) {
        ComputedValue<float> out;
        mixer->ComputeValue(&out, time, &scale);
        EXPECT_EQ(out.mValue, 3.0f);
        EXPECT_EQ(out.mContribution, 0.5f);
        EXPECT_EQ(value->mLastTime, controller->mSampleTime);
    }
}

// The caller's scale multiplies every contribution; a mixer inside another
// is one contribution there, weighted by what it reports.
TEST_F(ValueMixingTest, ANestedMixerIsOneContributionScaledByItsEntry)
{
    AnimationMixer<float>* outer = NewMixer<float>();
    // The inner mixer is made without NewMixer, so mMixers does not own it. The owned-by-mixer
    // flag has to be set before release() hands it to the outer entry, which then frees it; if
    // mMixers held it too, it would be deleted twice.
    auto inner = MakeMixer<float>();
    Add(*inner, Playing(2, 1.0f), 10.0f);
    Add(*inner, Playing(1, 1.0f), 0.0f);
    inner->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
    outer->AddValue(Playing(1, 0.5f), inner.release(), GetUnitWeights(), 0);
    // Inside, both levels report 0.5: the higher one has weight 1 over the lower.
    const ComputedValue<float> out = Compute<float>(*outer);
    // Inside, w is 0.5 / 0.5 = 1, so the inner value is 10; measured against 1 instead of the
    // largest contribution it would be 5. The outer level has a single record, whose share is 1,
    // so 10 passes through unchanged.
    EXPECT_FLOAT_EQ(out.mValue, 10.0f);
    EXPECT_FLOAT_EQ(out.mContribution, 0.5f);
    // The scale reaches the reported contribution as one more factor: 0.5 from the controller
    // times 0.5 from the caller.
    EXPECT_FLOAT_EQ(Compute<float>(*outer, {}, 0.5f).mContribution, 0.25f);
}

} // namespace
} // namespace animation_test
