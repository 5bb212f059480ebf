/*
 * Builds small key curves in memory and checks what they report about themselves, how keys are
 * looked up, and what a copy shares with its source. Most tests fill a curve through MakeCurve or
 * by adding samples to mSamples, then read it back through the curve or one of its base
 * interfaces. UpdateRecipTimes works on keys already in the array, deriving each key's reciprocal
 * from the key after it and settling its tangent mode, so it is called after the keys are added.
 * No test depends on state left by another.
 */
#include <gtest/gtest.h>

#include "../support/KeyframeTestCurves.h"

using namespace animvalues_test;

TEST(KeyframedValueTest, NewCurveHasDefaultsAndNoKeys)
{
    KeyframedValue<Quaternion> curve;
    EXPECT_EQ(curve.mName, Symbol());
    EXPECT_EQ(curve.mFlags, 0u);
    EXPECT_EQ(curve.mMinVal, Quaternion::Identity);
    EXPECT_EQ(curve.mMaxVal, Quaternion::Identity);
    // With no keys the range is inverted, minimum 1000000 above maximum 0, so a caller has to test
    // IsEmpty before using it as an interval.
    EXPECT_EQ(curve.GetMinTime(), 1000000.0f);
    EXPECT_EQ(curve.GetMaxTime(), 0.0f);
    EXPECT_TRUE(curve.IsEmpty());
    EXPECT_TRUE(curve.IsConstant());
    // All three outputs may be null; the call then only returns the key count, 0 here.
    EXPECT_EQ(curve.GetKeys(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(curve.GetSample(0), nullptr);
    EXPECT_EQ(curve.GetSampleValue(0), nullptr);

    // A default key is not all zeros: a colour starts opaque, a polar value starts with mR at 1,
    // and the reciprocal starts at 1.
    const KeyframedValue<Color>::Sample colorKey;
    EXPECT_EQ(colorKey.mValue, Color(0, 0, 0, 1));
    EXPECT_EQ(colorKey.mTime, 0.0f);
    EXPECT_EQ(colorKey.mRecipTimeToNextSample, 1.0f);
    EXPECT_TRUE(colorKey.mbInterpolateToNextKey);
    EXPECT_EQ(colorKey.mTangentMode, eTangentUnknown);
    EXPECT_EQ(KeyframedValue<Polar>::Sample().mValue.mR, 1.0f);
}

TEST(KeyframedValueTest, RangeAndKeyAccess)
{
    auto one = MakeCurve<float>({{2.5f, 1.0f}});
    EXPECT_EQ(one.GetMinTime(), 2.5f);
    EXPECT_EQ(one.GetMaxTime(), 2.5f);
    // A single key counts as constant, just as no keys do, though the curve is not empty.
    EXPECT_TRUE(one.IsConstant());
    EXPECT_FALSE(one.IsEmpty());

    auto curve = MakeCurve<Vector3>({{0.5f, Vector3(1, 0, 0), eTangentSmooth}, {1.5f, Vector3(0, 2, 0), eTangentFlat}});
    EXPECT_EQ(curve.GetMinTime(), 0.5f);
    EXPECT_EQ(curve.GetMaxTime(), 1.5f);
    EXPECT_FALSE(curve.IsConstant());
    EXPECT_EQ(curve.GetNumSamples(), 2);
    EXPECT_EQ(curve.GetSample(1)->mTime, 1.5f);
    // An index below 0 or at the key count gives null instead of reading outside the array.
    EXPECT_EQ(curve.GetSample(-1), nullptr);
    EXPECT_EQ(curve.GetSample(2), nullptr);
    EXPECT_EQ(*static_cast<Vector3*>(curve.GetSampleValue(1)), Vector3(0, 2, 0));
    EXPECT_EQ(curve.GetSampleType(), GetMetaClassDescription<KeyframedValue<Vector3>::Sample>());
    EXPECT_EQ(curve.GetValueType(), GetMetaClassDescription<Vector3>());

    // GetKeys writes one entry per key into every array it is given, so each must hold at least
    // GetNumSamples entries, two here.
    float times[2] = {};
    int modes[2] = {};
    Vector3 values[2];
    EXPECT_EQ(curve.GetKeys(times, modes, values), 2);
    EXPECT_EQ(times[0], 0.5f);
    EXPECT_EQ(times[1], 1.5f);
    EXPECT_EQ(modes[0], eTangentSmooth);
    EXPECT_EQ(modes[1], eTangentFlat);
    EXPECT_EQ(values[1], Vector3(0, 2, 0));
    EXPECT_EQ(curve.GetKeys(times, nullptr, nullptr), 2);

    // The result is the last key whose time is not after the given one. Keys 1 and 2 share time
    // 1.0, so 1.0 gives 2, and 2.9 still gives 2 because key 3 starts at 3.0. Before the first key
    // the result is -1, which is no valid index; past the end it stays at the last key.
    auto timed = MakeCurve<float>({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {3.0f, 0.0f}});
    EXPECT_EQ(timed.FindSampleAtTime(-0.5f), -1);
    EXPECT_EQ(timed.FindSampleAtTime(0.0f), 0);
    EXPECT_EQ(timed.FindSampleAtTime(1.0f), 2);
    EXPECT_EQ(timed.FindSampleAtTime(2.9f), 2);
    EXPECT_EQ(timed.FindSampleAtTime(10.0f), 3);
}

TEST(KeyframedValueTest, FromValueRecognisesTheCurveType)
{
    KeyframedValue<bool> curve;
    AnimationValueInterfaceBase* value = &curve;
    EXPECT_EQ(KeyframedValue<bool>::FromValue(value), &curve);
    // The check is on the exact value type: a bool curve is refused as a float curve, and a bool
    // value that is not keyframed is refused too. Both give null, as null input does.
    EXPECT_EQ(KeyframedValue<float>::FromValue(value), nullptr);
    EXPECT_EQ(KeyframedValue<bool>::FromValue(nullptr), nullptr);
    AnimatedValueInterface<bool> plain;
    EXPECT_EQ(KeyframedValue<bool>::FromValue(&plain), nullptr);
}

TEST(KeyframedValueTest, UpdateRecipTimes)
{
    struct Case {
        const char* what;
        std::vector<float> times;
        std::vector<float> recips;
    };
    // Each reciprocal is 1 / (next time - own time), and the last key, having no next, gets 1.
    // Keys at 0 and 0.5 give 2 and 1. In the first case the second gap is about 0.00005, so the
    // result is 0 instead of a huge factor.
    const Case cases[] = {
        {"an interval of 1e-4 s or less gives 0", {0.0f, 1.0f, 1.00005f}, {1.0f, 0.0f, 1.0f}},
        {"half a second", {0.0f, 0.5f}, {2.0f, 1.0f}},
        {"equal times", {1.0f, 1.0f, 3.0f}, {0.0f, 0.5f, 1.0f}},
        {"one key", {4.0f}, {1.0f}},
        {"no keys", {}, {}},
    };
    for (const Case& c : cases) {
        KeyframedValue<float> curve;
        for (float time : c.times) {
            KeyframedValue<float>::Sample key;
            key.mTime = time;
            // The preset 9 is not an expected result anywhere, so a key the update skipped would
            // show up.
            key.mRecipTimeToNextSample = 9.0f;
            curve.mSamples.Add(key);
        }
        curve.UpdateRecipTimes();
        ASSERT_EQ(curve.mSamples.GetSize(), int(c.recips.size())) << c.what;
        for (size_t i = 0; i < c.recips.size(); ++i)
            EXPECT_EQ(curve.mSamples[int(i)].mRecipTimeToNextSample, c.recips[i]) << c.what << " key " << i;
    }
}

TEST(KeyframedValueTest, UpdateRecipTimesSettlesTangentModes)
{
    // Bool keys end up stepped whatever mode they came with, even an explicit knot or smooth.
    auto bools = MakeCurve<bool>({{0.0f, false, eTangentKnot}, {1.0f, true, eTangentSmooth}, {2.0f, false}});
    bools.UpdateRecipTimes();
    for (const auto& key : bools.mSamples)
        EXPECT_EQ(key.mTangentMode, eTangentStepped);

    // Only an unknown mode is replaced: it becomes a knot when the key interpolates to the next
    // and stepped when it does not. The last key keeps its flat mode although its interpolate flag
    // is false.
    auto floats = MakeCurve<float>({{0.0f, 0.0f, eTangentSmooth},
                                    {1.0f, 0.0f, eTangentUnknown, true},
                                    {2.0f, 0.0f, eTangentUnknown, false},
                                    {3.0f, 0.0f, eTangentFlat, false}});
    floats.UpdateRecipTimes();
    const int expected[4] = {eTangentSmooth, eTangentKnot, eTangentStepped, eTangentFlat};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(floats.mSamples[i].mTangentMode, expected[i]) << i;
}

TEST(KeyframedValueTest, FlagsAndValueKind)
{
    KeyframedValue<float> curve;
    // Two bits are set, 0x10000 and 0x8000. Clearing the first must leave the second, and adding
    // 0x4 then gives 0x8004.
    curve.mFlags = 0x18000;
    KeyframedValueInterface& keys = curve;
    EXPECT_TRUE(keys.TestFlag(0x10000));
    keys.ClearFlag(0x10000);
    EXPECT_FALSE(keys.TestFlag(0x10000));
    EXPECT_TRUE(keys.TestFlag(0x8000));
    keys.SetFlag(0x4);
    EXPECT_EQ(curve.mFlags, 0x8004u);

    curve.SetValueKind(8);
    EXPECT_EQ(keys.GetValueKind(), 8);
    // The kind is read back as a signed 8-bit number, so 200 returns as 200 - 256 = -56.
    curve.SetValueKind(200);
    EXPECT_EQ(keys.GetValueKind(), -56);
    EXPECT_EQ(keys.GetName(), Symbol());
    curve.mName = Symbol("Root");
    EXPECT_EQ(keys.GetName(), Symbol("Root"));
}

TEST(KeyframedValueTest, CopiesOwnTheirKeys)
{
    KeyframedValue<Vector3> source = MakeCurve<Vector3>({{0.0f, Vector3(1, 1, 1)}, {1.0f, Vector3(2, 2, 2)}});
    // A capacity above the two keys in use shows that the copy takes over the capacity as well as
    // the size.
    source.mSamples.SetCapacity(6);
    source.mName = Symbol("Pos");
    source.mFlags = 0x10000;
    source.mMaxVal = Vector3(5, 5, 5);

    KeyframedValue<Vector3> copy(source);
    EXPECT_EQ(copy.mName, source.mName);
    EXPECT_EQ(copy.mFlags, source.mFlags);
    EXPECT_EQ(copy.mMaxVal, source.mMaxVal);
    EXPECT_EQ(copy.mSamples.GetSize(), 2);
    EXPECT_EQ(copy.mSamples.GetCapacity(), 6);
    EXPECT_NE(copy.mSamples.begin(), source.mSamples.begin());
    // Changing the source after copying proves that the key storage is separate; the copy still
    // holds (1, 1, 1).
    source.mSamples[0].mValue = Vector3(9, 9, 9);
    EXPECT_EQ(copy.mSamples[0].mValue, Vector3(1, 1, 1));

    // Through the description: a copy made in place by its lifecycle table.
    MetaClassDescription* type = GetMetaClassDescription<KeyframedValue<Vector3>>();
    // New returns a constructed object, so it is destroyed before the copy is constructed in the
    // same memory. Delete at the end both destroys the copy and frees that memory.
    void* made = type->New();
    ASSERT_NE(made, nullptr);
    type->Destroy(made);
    type->CopyConstruct(made, &source);
    EXPECT_EQ(static_cast<KeyframedValue<Vector3>*>(made)->mSamples[0].mValue, Vector3(9, 9, 9));
    type->Delete(made);
}
