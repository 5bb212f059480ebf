#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../support/KeyframeTestCurves.h"
#include "animvalues/AnimationMixerInterface.h"
#include "animvalues/PhonemeKey.h"

using namespace animvalues_test;

namespace {

struct FloatCase {
    const char* what;
    std::vector<Key<float>> keys;
    float time;
    float expected;
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

// Every value below is exact: the spline steps round to single precision and
// nothing is contracted, so equality holds to the bit.
TEST(KeyframeSamplingTest, FloatCurvesByTangentMode)
{
    const FloatCase cases[] = {
        {"smooth: P0 is the first key itself", {{0, 0, M}, {1, 1, M}, {2, 2, M}}, 0.5f, 0.4375f},
        {"flat at both keys", {{0, 0, F}, {1, 1, F}}, 0.25f, 0.15625f},
        {"flat midpoint", {{0, 0, F}, {1, 1, F}}, 0.5f, 0.5f},
        {"unknown modes extrapolate to a straight line", {{0, 0, U}, {1, 1, U}}, 0.3f, 0.3f},
        {"knot to knot", {{0, 0, K}, {1, 10, K}}, 0.25f, 2.5f},
        {"stepped left holds", {{0, 5, S}, {1, 9, K}}, 0.999f, 5.0f},
        {"stepped left ends at the right key", {{0, 5, S}, {1, 9, K}}, 1.0f, 9.0f},
        {"stepped left holds whatever the right mode", {{0, 5, S}, {1, 9, M}}, 0.5f, 5.0f},
        {"before the first key", {{1, 3, K}, {2, 4, K}}, -1.0f, 3.0f},
        {"after the last key", {{1, 3, K}, {2, 4, K}}, 5.0f, 4.0f},
        {"at the last key", {{1, 3, K}, {2, 4, K}}, 2.0f, 4.0f},
        {"one key everywhere", {{2.5f, 7, M}}, 100.0f, 7.0f},
        {"equal times: the later key takes over", {{0, 0, K}, {1, 10, K}, {1, 20, K}, {2, 30, K}}, 1.0f, 20.0f},
        {"equal times: just before", {{0, 0, K}, {1, 10, K}, {1, 20, K}, {2, 30, K}}, 0.999f, 10.0f * 0.999f},
        {"keys 1e-4 s or closer give the left key", {{0, 1, K}, {0.00005f, 2, K}}, 0.00003f, 1.0f},
        {"flat left, smooth right without a next key", {{0, 0, F}, {1, 1, M}}, 0.5f, 0.4375f},
        {"no keys", {}, 1.0f, 0.0f},
    };
    for (const FloatCase& c : cases) {
        KeyframedValue<float> curve = MakeCurve<float>(c.keys);
        EXPECT_TRUE(SameBits(ValueAt(curve, c.time), c.expected))
            << c.what << ": " << ValueAt(curve, c.time) << " != " << c.expected;
    }
}

// Four Smooth keys, sampled between the middle two. Worked out by hand from
// the sampling rules, each operation rounded to single precision:
//   d = 0.5 - 0.1 = 0x1.99999Ap-2, reciprocal 1 / d = 2.5,
//   s = (0.33 - 0.1) x 2.5 = 0x1.26668p-1;
//   P0..P3 = 3.2, 8.3, -4.5, -0.8 (the keys before, at, after and past);
//   c0 = -0.5 P0 + 1.5 P1 - 1.5 P2 + 0.5 P3 = 0x1.133334p+4,
//   c1 = P0 - 2.5 P1 + 2 P2 - 0.5 P3 = -0x1.a26666p+4,
//   c2 = -0.5 P0 + 0.5 P2 = -0x1.eccccp+1, c3 = P1;
//   ((c0 s + c1) s + c2) s + c3 = 0x1.6baadp-1.
// The cubic evaluated without the per-step rounding gives 0x1.6baac4p-1, and
// with fused multiply-adds 0x1.6baabep-1: both differ from the rule.
TEST(KeyframeSamplingTest, FloatSplineRoundsEveryStep)
{
    KeyframedValue<float> curve =
        MakeCurve<float>({{0.0f, 3.2f, M}, {0.1f, 8.3f, M}, {0.5f, -4.5f, M}, {1.0f, -0.8f, M}});
    const float expected = 0x1.6baadp-1f;
    EXPECT_TRUE(SameBits(ValueAt(curve, 0.33f), expected)) << ValueAt(curve, 0.33f) << " != " << expected;
}

// A curve filled without UpdateRecipTimes keeps the default reciprocal 1.0:
// two keys 2 s apart give s = 1.5 at 1.5 s.
TEST(KeyframeSamplingTest, UnsetReciprocalExtrapolatesBetweenKnotsAndClampsTheSpline)
{
    KeyframedValue<float> curve;
    for (float time : {0.0f, 2.0f}) {
        KeyframedValue<float>::Sample sample;
        sample.mTime = time;
        sample.mValue = time * 5.0f;
        sample.mTangentMode = K;
        curve.mSamples.Add(sample);
    }
    EXPECT_EQ(ValueAt(curve, 1.5f), 15.0f);
    for (auto& sample : curve.mSamples)
        sample.mTangentMode = U;
    EXPECT_EQ(ValueAt(curve, 1.5f), 10.0f);
}

TEST(KeyframeSamplingTest, Vector3KnotsInterpolatePerComponent)
{
    auto curve = MakeCurve<Vector3>({{0.0f, Vector3(0, 0, 0)}, {2.0f, Vector3(2, 4, 6)}});
    const ComputedValue<Vector3> mid = SampleAt(curve, 0.5f, 0.75f);
    EXPECT_EQ(mid.mValue, Vector3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(mid.mContribution, 0.75f);
    EXPECT_EQ(ValueAt(curve, -1.0f), Vector3(0, 0, 0));
    EXPECT_EQ(ValueAt(curve, 2.0f), Vector3(2, 4, 6));
    EXPECT_EQ(ValueAt(curve, 5.0f), Vector3(2, 4, 6));
}

TEST(KeyframeSamplingTest, IntegersTruncateTowardZero)
{
    struct Case {
        const char* what;
        std::vector<Key<int>> keys;
        float time;
        int expected;
    };
    const Case cases[] = {
        {"knots: 1.5 truncates", {{0, 0, K}, {1, 3, K}}, 0.5f, 1},
        {"knots: -1.5 truncates toward zero", {{0, 0, K}, {1, -3, K}}, 0.5f, -1},
        // Smooth at the ends: c1 = trunc(4.5) = 4 and c2 = trunc(1.5) = 1; with
        // untruncated coefficients s = 0.9 would give 2.
        {"the spline truncates its coefficients", {{0, 0, M}, {1, 3, M}}, 0.9f, 1},
        {"flat spline", {{0, 0, F}, {1, 10, F}}, 0.25f, 1},
        {"stepped", {{0, 4, S}, {1, 9, K}}, 0.9f, 4},
        {"no keys", {}, 0.5f, 0},
    };
    for (const Case& c : cases) {
        KeyframedValue<int> curve = MakeCurve<int>(c.keys);
        EXPECT_EQ(ValueAt(curve, c.time), c.expected) << c.what;
    }
}

TEST(KeyframeSamplingTest, IntegerSamplesFarOutsideTheirKeysStopAtTheIntRange)
{
    // A reciprocal left at 1.0 over a long interval lets s grow without bound.
    KeyframedValue<int> curve;
    for (float time : {0.0f, 1e30f}) {
        KeyframedValue<int>::Sample sample;
        sample.mTime = time;
        sample.mValue = time == 0.0f ? 0 : 2000000000;
        sample.mTangentMode = K;
        curve.mSamples.Add(sample);
    }
    EXPECT_EQ(ValueAt(curve, 1e20f), 2147483647);
}

TEST(KeyframeSamplingTest, BoolsSwitchAtTheMiddle)
{
    auto knots = MakeCurve<bool>({{0.0f, false}, {1.0f, true}});
    EXPECT_FALSE(ValueAt(knots, 0.49f));
    EXPECT_TRUE(ValueAt(knots, 0.5f));
    EXPECT_TRUE(ValueAt(knots, 3.0f));

    // The truth-value spline with stored smooth keys: the left value at the key,
    // true as soon as the keys differ and s is above 0.
    auto smooth = MakeCurve<bool>({{0.0f, false, M}, {1.0f, true, M}});
    EXPECT_FALSE(ValueAt(smooth, 0.0f));
    EXPECT_TRUE(ValueAt(smooth, 0.01f));
    auto falling = MakeCurve<bool>({{0.0f, true, M}, {1.0f, false, M}});
    EXPECT_TRUE(ValueAt(falling, 0.5f));
}

TEST(KeyframeSamplingTest, QuaternionCurves)
{
    const Quaternion quarterTurn(Vector3::Up, 1.5707964f);
    auto knots = MakeCurve<Quaternion>({{0.0f, Quaternion::Identity}, {1.0f, quarterTurn}});
    Quaternion expected;
    Quaternion::Slerp(expected, Quaternion::Identity, quarterTurn, 0.25f);
    EXPECT_EQ(ValueAt(knots, 0.25f), expected);

    // The spline is renormalised: the sum of nested slerps of unit rotations
    // is not quite unit length.
    auto smooth = MakeCurve<Quaternion>(
        {{0.0f, Quaternion::Identity, M}, {1.0f, quarterTurn, M}, {2.0f, Quaternion(Vector3::Left, 1.0f), M}});
    const Quaternion q = ValueAt(smooth, 0.6f);
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-6f);
    Quaternion keys[4] = {Quaternion::Identity, Quaternion::Identity, quarterTurn, Quaternion(Vector3::Left, 1.0f)};
    Quaternion spline;
    Quaternion::CatmullRom(spline, keys, 0.6f);
    EXPECT_EQ(q, spline.Normalize());
}

TEST(KeyframeSamplingTest, CurvesWithoutKeysContributeNothing)
{
    KeyframedValue<Quaternion> plain;
    const ComputedValue<Quaternion> out = SampleAt(plain, 1.0f, 0.8f);
    EXPECT_EQ(out.mValue, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(out.mContribution, 0.0f);

    KeyframedValue<Quaternion> additive;
    additive.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    const ComputedValue<Quaternion> added = SampleAt(additive, 1.0f, 0.8f);
    EXPECT_EQ(added.mAdditiveValue, Quaternion::Identity);
    EXPECT_EQ(added.mContribution, 0.0f);

    KeyframedValue<Transform> transform;
    transform.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    const ComputedValue<Transform> moved = SampleAt(transform, 1.0f);
    EXPECT_EQ(moved.mAdditiveValue, Transform(Quaternion::Identity, Vector3()));
    EXPECT_EQ(moved.mRotationContribution, 0.0f);
}

TEST(KeyframeSamplingTest, AdditiveValuesScaleByTheirType)
{
    ComputedValue<Vector3> start;
    start.mValue = Vector3(9, 9, 9);
    auto vectors = MakeCurve<Vector3>({{0.0f, Vector3(2, 2, 2)}});
    vectors.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    ComputedValue<Vector3> half = SampleAt(vectors, 0.0f, 0.5f, start);
    EXPECT_EQ(half.mAdditiveValue, Vector3(1, 1, 1));
    EXPECT_EQ(half.mContribution, 0.0f);
    EXPECT_EQ(half.mValue, Vector3(9, 9, 9));
    EXPECT_EQ(SampleAt(vectors, 0.0f, 1.0f, start).mAdditiveValue, Vector3(2, 2, 2));
    // 0.99999 and above count as full weight.
    EXPECT_EQ(SampleAt(vectors, 0.0f, 0.99999f, start).mAdditiveValue, Vector3(2, 2, 2));

    auto floats = MakeCurve<float>({{0.0f, 3.0f}});
    floats.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(SampleAt(floats, 0.0f, 0.5f).mAdditiveValue, 1.5f);

    auto ints = MakeCurve<int>({{0.0f, 8}});
    ints.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(SampleAt(ints, 0.0f, 0.5f).mAdditiveValue, 8);

    const Quaternion turn(Vector3::Up, 1.0f);
    auto rotations = MakeCurve<Quaternion>({{0.0f, turn}});
    rotations.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    Quaternion halfTurn;
    Quaternion::Slerp(halfTurn, Quaternion::Identity, turn, 0.5f);
    EXPECT_EQ(SampleAt(rotations, 0.0f, 0.5f).mAdditiveValue, halfTurn);
    EXPECT_EQ(SampleAt(rotations, 0.0f, 0.99999f).mAdditiveValue, turn);

    auto transforms = MakeCurve<Transform>({{0.0f, Transform(turn, Vector3(4, 0, -2))}});
    transforms.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    const ComputedValue<Transform> moved = SampleAt(transforms, 0.0f, 0.5f);
    EXPECT_EQ(moved.mAdditiveValue, Transform(halfTurn, Vector3(2, 0, -1)));
    EXPECT_EQ(moved.mContribution, 0.0f);
    EXPECT_EQ(moved.mRotationContribution, 0.0f);
}

TEST(KeyframeSamplingTest, TransformsWeightRotationAndTranslationAlike)
{
    const Quaternion turn(Vector3::Up, 1.0f);
    auto curve = MakeCurve<Transform>(
        {{0.0f, Transform(Quaternion::Identity, Vector3(0, 0, 0))}, {1.0f, Transform(turn, Vector3(2, 4, 8))}});
    const ComputedValue<Transform> out = SampleAt(curve, 0.25f, 0.6f);
    Quaternion rotation;
    Quaternion::Slerp(rotation, Quaternion::Identity, turn, 0.25f);
    EXPECT_EQ(out.mValue, Transform(rotation, Vector3(0.5f, 1, 2)));
    EXPECT_EQ(out.mContribution, 0.6f);
    EXPECT_EQ(out.mRotationContribution, 0.6f);

    // Flat keys: the rotation spline renormalised, the translation eased.
    auto flat = MakeCurve<Transform>(
        {{0.0f, Transform(Quaternion::Identity, Vector3(0, 0, 0)), F}, {1.0f, Transform(turn, Vector3(1, 0, 0)), F}});
    const Transform eased = ValueAt(flat, 0.25f);
    EXPECT_EQ(eased.mTrans, Vector3(0.15625f, 0, 0));
    EXPECT_NEAR(eased.mRot.Dot(eased.mRot), 1.0f, 1e-6f);
}

TEST(KeyframeSamplingTest, PhonemeKeysNeverBlend)
{
    const PhonemeKey aa{Symbol("AA"), 0.1f, 0.2f, 0.3f, 0.9f};
    const PhonemeKey mm{Symbol("MM"), 0.0f, 0.5f, 0.0f, 1.0f};
    auto smooth = MakeCurve<PhonemeKey>({{0.0f, aa, M}, {1.0f, mm, M}});
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(smooth, 0.5f), PhonemeKey::kDefault));
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(smooth, 0.0f), PhonemeKey::kDefault));
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(smooth, -1.0f), aa));
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(smooth, 1.0f), mm));

    auto knots = MakeCurve<PhonemeKey>({{0.0f, aa, K}, {1.0f, mm, K}});
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(knots, 0.9f), aa));
    auto stepped = MakeCurve<PhonemeKey>({{0.0f, aa, S}, {1.0f, mm, M}});
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(stepped, 0.9f), aa));

    KeyframedValue<PhonemeKey> empty;
    EXPECT_TRUE(PhonemeKey::Equivalent(ValueAt(empty, 0.0f), PhonemeKey::kDefault));
}

TEST(KeyframeSamplingTest, NullContributionCountsAsFullWeight)
{
    auto curve = MakeCurve<float>({{0.0f, 2.0f}});
    ComputedValue<float> out;
    curve.ComputeValue(&out, 0.0f, nullptr);
    EXPECT_EQ(out.mValue, 2.0f);
    EXPECT_EQ(out.mContribution, 1.0f);
    curve.ComputeValue(nullptr, 0.0f, nullptr); // no record: nothing happens
}

namespace {

// A value that is a mixer: the sampling frame must refresh it while its
// dirty bit is set, and the refresh clears the bit.
class RefreshCountingMixer : public KeyframedValue<float>, public AnimationMixerInterface {
public:
    AnimationMixerInterface* AsMixer() override { return this; }
    void Refresh() override
    {
        ++mRefreshes;
        mFlags &= ~eValue_MixerDirty;
    }
    int mRefreshes = 0;
};

} // namespace

TEST(KeyframeSamplingTest, DirtyMixersRefreshBeforeTheyWrite)
{
    RefreshCountingMixer mixer;
    float contribution = 1.0f;
    ComputedValue<float> out;
    mixer.ComputeValue(&out, 0.0f, &contribution);
    EXPECT_EQ(mixer.mRefreshes, 0);
    mixer.mFlags |= AnimationValueInterfaceBase::eValue_MixerDirty;
    mixer.ComputeValue(&out, 0.0f, &contribution);
    mixer.ComputeValue(&out, 0.0f, &contribution);
    EXPECT_EQ(mixer.mRefreshes, 1);

    // The bit on a value that is no mixer changes nothing.
    auto plain = MakeCurve<float>({{0.0f, 4.0f}});
    plain.mFlags |= AnimationValueInterfaceBase::eValue_MixerDirty;
    plain.ComputeValue(&out, 0.0f, &contribution);
    EXPECT_EQ(out.mValue, 4.0f);
    EXPECT_TRUE(plain.mFlags & AnimationValueInterfaceBase::eValue_MixerDirty);
}
