#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "../support/KeyStreamReading.h"
#include "../support/PackedKeyEncoder.h"
#include "animvalues/packed/CompressedPhonemeKeys.h"
#include "animvalues/packed/CompressedQuaternionKeys2.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "Install/EngineInstall.h"
#include "support/ConsoleCapture.h"

using namespace animvalues_test;

namespace {

class PackedKeysTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    velmora_test::ConsoleCapture mCapture;
};

template <class C, class T = typename C::Value>
ComputedValue<T> Sample(C& curve, float time, float contribution = 1.0f)
{
    ComputedValue<T> out;
    curve.ComputeValue(&out, time, &contribution);
    return out;
}

bool SameBits(const void* a, const void* b, size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

template <class T>
bool SameBits(const T& a, const T& b)
{
    return SameBits(&a, &b, sizeof(T));
}

float Field(uint32_t v, uint32_t bits, float scale)
{
    return -scale + 2.0f * scale * float(v) / float((1u << bits) - 1u);
}

// The value header of a vector stream: key count, three width-field sizes,
// scale size and index (15: raw), length size - 1, default code, per-block
// code flag.
BitWriter VectorHeader(uint32_t keys, uint32_t defaultCode, bool codePerBlock)
{
    BitWriter w;
    w.Write(keys, 14);
    for (int c = 0; c < 3; ++c)
        w.Write(4, 3);
    w.Write(0, 4);
    w.Write(15, 4);
    w.Write(3, 3); // length fields of 4 bits
    w.Write(defaultCode, 2);
    w.Write(codePerBlock ? 1 : 0, 1);
    return w;
}

// Keys one frame apart from 0 s: one block that keeps the starting step of
// 1/30 s, so every time is exact.
Bytes EvenTimes(int keys)
{
    BitWriter w;
    w.Write(3, 3);
    w.Write(7, 3);
    w.Write(0, 4);
    w.Write(7, 3);
    w.Write(1, 1);
    w.Write(0, 3);
    w.Write(uint32_t(keys) & 0xFF, 8);
    return w.GetBytes();
}

// The time of key k of EvenTimes, summed as the reader sums it.
float FrameTime(int k)
{
    float time = -1.0f / 30.0f;
    for (int i = 0; i <= k; ++i)
        time = time + 1.0f / 30.0f;
    return time;
}

} // namespace

// Three keys laid by hand: a first-difference block, then a block of
// second differences; the rebuilt keys are sums of the fields.
TEST_F(PackedKeysTest, VectorKeysAreSumsOfTheirFields)
{
    BitWriter w = VectorHeader(3, 1, false);
    w.Write(0, 1); // no delta
    for (int c = 0; c < 3; ++c)
        w.Write(8, 4);  // widths
    w.Write(1, 4);      // one key
    w.WriteFloat(2.0f); // raw scale
    w.Write(255, 8);    // +2
    w.Write(0, 8);      // -2
    w.Write(51, 8);
    w.Write(1, 1); // delta
    w.Write(8, 4);
    w.Write(8, 4);
    w.Write(0, 4); // z has no width: its change stays
    w.Write(2, 4); // two keys
    w.WriteFloat(1.0f);
    w.Write(255, 8);
    w.Write(0, 8);
    w.Write(255, 8);
    w.Write(0, 8);
    ASSERT_EQ(w.GetBitCount(), 37u + 1 + 12 + 4 + 32 + 24 + 1 + 12 + 4 + 32 + 32);
    Loaded<CompressedVector3Keys2> loaded(PackedValueBytes(w.GetBytes(), EvenTimes(3)));
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    EXPECT_EQ(loaded.mCurve.GetKeyCount(), 3);

    const Vector3 key0(2.0f, -2.0f, Field(51, 8, 2.0f));
    // The running sum grows by (1, -1, 0), then by (1, -1, 0) again.
    const Vector3 key1(key0.x + (2.0f + 1.0f), key0.y + (-2.0f - 1.0f), key0.z + key0.z);
    const Vector3 key2(key1.x + (3.0f + 1.0f), key1.y + (-3.0f - 1.0f), key1.z + key0.z);
    EXPECT_EQ(Sample(loaded.mCurve, FrameTime(0)).mValue, key0);
    EXPECT_EQ(Sample(loaded.mCurve, FrameTime(2)).mValue, key2);
    EXPECT_EQ(Sample(loaded.mCurve, FrameTime(2) + 0.5f).mValue, key2);
    // Knot to knot, u = (x - t0) / (t1 - t0); at t1 itself u = 1.
    const float t = FrameTime(0) + 0.25f / 30.0f;
    const float u = (t - FrameTime(0)) / (FrameTime(1) - FrameTime(0));
    EXPECT_EQ(Sample(loaded.mCurve, t).mValue, key0 + (key1 - key0) * u);
    EXPECT_EQ(Sample(loaded.mCurve, FrameTime(1)).mValue, key0 + (key1 - key0) * 1.0f);
    EXPECT_EQ(Sample(loaded.mCurve, -4.0f).mValue, key0);
}

// After the last key the times stay there: u grows to 1 over the next
// second. A smooth last key after a different one runs the spline with
// P1 = P2 = P3, which leaves and returns to the last key.
TEST_F(PackedKeysTest, AfterTheLastKey)
{
    const std::vector<Vector3> keys = {Vector3(0, 0, 0), Vector3(2, 0, 0)};
    const Bytes stored = PackedValueBytes(EncodeValues(keys, {{2, false, {16, 16, 16}, 4.0f, 2}}), EvenTimes(2));
    Loaded<CompressedVector3Keys2> loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    const float lastTime = FrameTime(1);
    const Vector3 before = Sample(loaded.mCurve, FrameTime(0)).mValue;
    const Vector3 last = Sample(loaded.mCurve, lastTime + 2.0f).mValue; // u stops at 1
    EXPECT_NEAR(last.x, 2.0f, 1e-3f);
    for (float u : {0.25f, 0.5f, 0.75f}) {
        const Vector3 v = Sample(loaded.mCurve, lastTime + u).mValue;
        const float expected = last.x + (last.x - before.x) * 0.5f * u * (1 - u) * (1 - u);
        EXPECT_NEAR(v.x, expected, 1e-5f) << u;
        EXPECT_GT(v.x, last.x) << u;
    }
    EXPECT_EQ(Sample(loaded.mCurve, 50.0f).mValue, last);

    // One key: that key everywhere.
    Loaded<CompressedVector3Keys2> single(
        PackedValueBytes(EncodeValues<Vector3>({Vector3(1, 2, 3)}, {{1, false, {}, 4.0f, 2}}), EvenTimes(1)));
    ASSERT_EQ(single.mResult, eMetaOp_Succeed);
    const Vector3 only = Sample(single.mCurve, 0.0f).mValue;
    EXPECT_NEAR(only.y, 2.0f, 1e-3f);
    for (float time : {-1.0f, 0.5f, 100.0f})
        EXPECT_TRUE(SameBits(Sample(single.mCurve, time).mValue, only)) << time;
}

// No keys: zero vectors, the identity rotation and an all-zero transform,
// with contribution 0; additive, the value scaled by 0 (the identity for
// rotations).
TEST_F(PackedKeysTest, CurvesWithoutKeys)
{
    const Bytes empty = {0, 0};
    Loaded<CompressedVector3Keys2> vectors(empty, 0, false);
    Loaded<CompressedQuaternionKeys2> rotations(empty, 0, false);
    Loaded<CompressedTransformKeys> transforms(empty, 0, false);
    Loaded<CompressedPhonemeKeys> phonemes(empty, 0, false);
    EXPECT_EQ(vectors.mResult, eMetaOp_Succeed);
    EXPECT_EQ(Sample(vectors.mCurve, 1.0f).mValue, Vector3());
    EXPECT_EQ(Sample(rotations.mCurve, 1.0f).mValue, Quaternion::Identity);
    const ComputedValue<Transform> transform = Sample(transforms.mCurve, 1.0f, 0.5f);
    EXPECT_EQ(transform.mValue, Transform(Quaternion(0, 0, 0, 0), Vector3()));
    EXPECT_EQ(transform.mContribution, 0.0f);
    EXPECT_EQ(transform.mRotationContribution, 0.0f);
    transforms.mCurve.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    EXPECT_EQ(Sample(transforms.mCurve, 1.0f).mAdditiveValue, Transform());
    EXPECT_TRUE(PhonemeKey::Equivalent(Sample<CompressedPhonemeKeys, PhonemeKey>(phonemes.mCurve, 1.0f).mValue,
                                       PhonemeKey::kDefault));
    for (AnimationValueInterfaceBase* value :
         std::initializer_list<AnimationValueInterfaceBase*>{&vectors.mCurve, &phonemes.mCurve}) {
        EXPECT_FALSE(value->IsEmpty());
        EXPECT_EQ(value->GetMaxTime(), 0.0f);
        EXPECT_EQ(value->GetMinTime(), 10000.0f);
    }
}

TEST_F(PackedKeysTest, AdditiveVectorsScaleByTheContribution)
{
    Loaded<CompressedVector3Keys2> loaded(
        PackedValueBytes(EncodeValues<Vector3>({Vector3(2, 4, -2)}, {{1, false, {}, 8.0f, 1}}), EvenTimes(1)));
    loaded.mCurve.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    const Vector3 full = Sample(loaded.mCurve, 0.0f).mValue; // untouched: additive
    EXPECT_EQ(full, Vector3());
    const ComputedValue<Vector3> one = Sample(loaded.mCurve, 0.0f, 1.0f);
    const ComputedValue<Vector3> half = Sample(loaded.mCurve, 0.0f, 0.5f);
    EXPECT_EQ(half.mAdditiveValue, one.mAdditiveValue * 0.5f);
    EXPECT_EQ(half.mContribution, 0.0f);
    EXPECT_NEAR(one.mAdditiveValue.y, 4.0f, 1e-3f);
}

// Playing forward decodes each key once: the decoders only move on. A time
// before the decoded window starts them over.
TEST_F(PackedKeysTest, DecodingIsIncremental)
{
    std::vector<float> times;
    std::vector<Vector3> keys;
    for (int i = 0; i < 40; ++i) {
        times.push_back(float(i) * 0.1f);
        keys.push_back(Vector3(std::sin(float(i) * 0.3f), 0, 0));
    }
    const Bytes stored = PackedValueBytes(EncodeValues(keys, {{40, false, {14, 0, 0}, 1.0f, 2}}),
                                          EncodeTimes(times, {{40, false, 12, 0.2f}}));
    Loaded<CompressedVector3Keys2> loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    uint32_t valueBits = 0, timeBits = 0;
    for (float t = 0.0f; t < 4.0f; t += 1.0f / 30.0f) {
        Sample(loaded.mCurve, t);
        const auto& decoder = loaded.mCurve.GetValueDecoder();
        EXPECT_GE(decoder.GetBitPosition(), valueBits);
        EXPECT_GE(loaded.mCurve.GetTimeStream().GetBitPosition(), timeBits);
        EXPECT_LE(decoder.GetDecodedIndex(), int(t / 0.1f) + 3);
        valueBits = decoder.GetBitPosition();
        timeBits = loaded.mCurve.GetTimeStream().GetBitPosition();
    }
    Sample(loaded.mCurve, 0.5f);
    EXPECT_LT(loaded.mCurve.GetValueDecoder().GetBitPosition(), valueBits);
    EXPECT_EQ(loaded.mCurve.GetValueDecoder().GetDecodedIndex(), 4 + 2);
}

namespace {

// Fifty keys in blocks of every kind: first and second differences, all
// four tangent codes, a block of length 0, a number without width.
std::vector<ValueBlock> MixedBlocks(int numbers, float scale, bool lastWithoutWidth = true)
{
    std::vector<uint32_t> wide(size_t(numbers), 16);
    std::vector<uint32_t> narrow(size_t(numbers), 14);
    if (lastWithoutWidth)
        narrow.back() = 0;
    return {{5, false, wide, scale, 1},  {1, false, wide, scale, 2, true}, {8, true, wide, scale, 3},
            {10, false, wide, scale, 0}, {12, true, narrow, scale, 2},     {14, false, wide, scale, 1}};
}

std::vector<float> FiftyTimes()
{
    std::vector<float> times;
    for (int i = 0; i < 50; ++i)
        times.push_back(float(i) / 30.0f + float(i % 3) * 0.004f);
    return times;
}

Bytes FiftyTimeBits()
{
    return EncodeTimes(FiftyTimes(), {{10, false, 12, 0.2f}, {40, true, 12, 0.05f}});
}

// Sampling a curve along a path of times (forward, backward, at random)
// gives the same bits as sampling each time on a freshly loaded copy.
template <class C>
void ExpectSameAsFreshCopies(const Bytes& stored)
{
    Loaded<C> played(stored);
    ASSERT_EQ(played.mResult, eMetaOp_Succeed);
    std::vector<float> path;
    for (float t = -0.1f; t < 1.9f; t += 1.0f / 30.0f)
        path.push_back(t);
    for (float t = 1.9f; t > -0.1f; t -= 0.05f)
        path.push_back(t);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> anywhere(-0.5f, 2.5f);
    for (int i = 0; i < 60; ++i)
        path.push_back(anywhere(random));
    for (float t : path) {
        Loaded<C> fresh(stored);
        const auto played_ = Sample(played.mCurve, t, 0.75f);
        const auto fresh_ = Sample(fresh.mCurve, t, 0.75f);
        EXPECT_TRUE(SameBits(played_.mValue, fresh_.mValue)) << t;
        EXPECT_EQ(played_.mContribution, 0.75f);
    }
}

} // namespace

// The keys as sampled just after each decoded key time.
template <class C>
std::vector<typename C::Value> KeysAsSampled(C& curve)
{
    KeyTimeStream times = curve.GetTimeStream();
    std::vector<float> at(size_t(curve.GetKeyCount()));
    times.GetKeyTimes(at.data(), curve.GetKeyCount());
    std::vector<typename C::Value> values;
    for (float t : at)
        values.push_back(Sample(curve, t).mValue);
    return values;
}

float RotationMismatch(const Quaternion& a, const Quaternion& b)
{
    return 1.0f - std::fabs(a.Dot(b));
}

// Raw scales, and scales quantised from the table's last entry.
std::vector<ValueStreamLayout> Layouts()
{
    ValueStreamLayout table;
    table.scaleIndex = 14;
    table.scaleFieldSize = 8;
    return {ValueStreamLayout(), table};
}

TEST_F(PackedKeysTest, VectorCurvesRoundTrip)
{
    std::vector<Vector3> keys;
    for (int i = 0; i < 50; ++i)
        keys.push_back(Vector3(3.0f * std::sin(float(i) * 0.2f), 2.0f * std::cos(float(i) * 0.13f), float(i) * 0.05f));
    for (const ValueStreamLayout& layout : Layouts()) {
        const Bytes stored = PackedValueBytes(EncodeValues(keys, MixedBlocks(3, 4.0f), layout), FiftyTimeBits());
        Loaded<CompressedVector3Keys2> loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        const std::vector<Vector3> sampled = KeysAsSampled(loaded.mCurve);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_NEAR(sampled[i].x, keys[i].x, 5e-3f) << i;
            EXPECT_NEAR(sampled[i].y, keys[i].y, 5e-3f) << i;
            EXPECT_NEAR(sampled[i].z, keys[i].z, 5e-3f) << i;
        }
        ExpectSameAsFreshCopies<CompressedVector3Keys2>(stored);
    }
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(PackedKeysTest, RotationCurvesRoundTrip)
{
    std::vector<Quaternion> keys;
    for (int i = 0; i < 50; ++i)
        keys.push_back(
            Quaternion(Vector3(1.0f, 0.5f * std::sin(float(i) * 0.1f), 0.3f).Normalized(), float(i) * 0.15f));
    for (ValueStreamLayout layout : Layouts()) {
        if (layout.scaleIndex != 15)
            layout.scaleIndex = 8; // 2.0
        const Bytes stored = PackedValueBytes(EncodeValues(keys, MixedBlocks(4, 2.0f, false), layout), FiftyTimeBits());
        Loaded<CompressedQuaternionKeys2> loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        const std::vector<Quaternion> sampled = KeysAsSampled(loaded.mCurve);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_LT(RotationMismatch(sampled[i], keys[i]), 1e-4f) << i;
        ExpectSameAsFreshCopies<CompressedQuaternionKeys2>(stored);
    }
}

TEST_F(PackedKeysTest, TransformCurvesRoundTrip)
{
    std::vector<Transform> keys;
    for (int i = 0; i < 50; ++i)
        keys.push_back(Transform(Quaternion(Vector3::Up, float(i) * 0.1f),
                                 Vector3(float(i) * 0.06f, std::sin(float(i) * 0.25f), -1.5f)));
    for (const ValueStreamLayout& layout : Layouts()) {
        const Bytes stored = PackedValueBytes(EncodeValues(keys, MixedBlocks(7, 4.0f), layout), FiftyTimeBits());
        Loaded<CompressedTransformKeys> loaded(stored);
        ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
        const std::vector<Transform> sampled = KeysAsSampled(loaded.mCurve);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_LT(RotationMismatch(sampled[i].mRot, keys[i].mRot), 1e-4f) << i;
            EXPECT_NEAR(sampled[i].mTrans.x, keys[i].mTrans.x, 5e-3f) << i;
            EXPECT_NEAR(sampled[i].mTrans.y, keys[i].mTrans.y, 5e-3f) << i;
        }
        ExpectSameAsFreshCopies<CompressedTransformKeys>(stored);
    }
}

// The tangent codes of the blocks reach the sampler: knots interpolate in a
// straight line, steps hold, flats ease in and out.
TEST_F(PackedKeysTest, BlockCodesSetTheModes)
{
    const std::vector<Vector3> keys = {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(8, 0, 0)};
    // At a fraction of the first interval.
    auto valueAt = [&](uint32_t code, float fraction) {
        Loaded<CompressedVector3Keys2> loaded(
            PackedValueBytes(EncodeValues(keys, {{3, false, {16, 0, 0}, 8.0f, code}}), EvenTimes(3)));
        return Sample(loaded.mCurve, FrameTime(0) + fraction * (FrameTime(1) - FrameTime(0))).mValue.x;
    };
    const float key0 = valueAt(1, 0.0f), key1 = valueAt(1, 1.0f);
    EXPECT_NEAR(valueAt(1, 0.25f), key0 + (key1 - key0) * 0.25f, 1e-6f);
    EXPECT_EQ(valueAt(0, 0.9f), key0);
    EXPECT_NEAR(valueAt(3, 0.5f), (key0 + key1) * 0.5f, 1e-5f);
    EXPECT_LT(valueAt(3, 0.25f), key0 + (key1 - key0) * 0.25f); // flat: slow start
}

TEST_F(PackedKeysTest, PhonemeKeysAreSteppedAndDecodeInTurn)
{
    const std::vector<EncodedPhoneme> phonemes = {
        {0, 0.1f, 0.2f, 0.3f, 1.0f}, {5, 0.2f, 0.0f, 0.1f, 0.5f}, {12, 0.0f, 0.4f, 0.2f, 0.25f}};
    PhonemeBlock first{2, {8, 8, 8, 8}, 0.5f};
    PhonemeBlock defaults{1, {0, 8, 0, 0}, 0.5f}; // fade in and out the scale, full contribution
    const Bytes stored = PackedValueBytes(EncodePhonemes(phonemes, {first, defaults}), EvenTimes(3));
    Loaded<CompressedPhonemeKeys> loaded(stored);
    ASSERT_EQ(loaded.mResult, eMetaOp_Succeed);
    EXPECT_EQ(loaded.mCurve.GetKeyCount(), 3);

    float times[3];
    int modes[3];
    PhonemeKey values[3];
    EXPECT_EQ(loaded.mCurve.GetKeys(times, modes, values), 3);
    EXPECT_EQ(loaded.mCurve.GetKeys(nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(values[0].mPhoneme, Symbol("AA"));
    EXPECT_EQ(values[1].mPhoneme, Symbol("MM"));
    EXPECT_EQ(values[2].mPhoneme, Symbol("Neutral"));
    EXPECT_NEAR(values[0].mFadeInTime, 0.1f, 0.002f);
    EXPECT_NEAR(values[1].mTargetContribution, 0.5f, 0.002f);
    EXPECT_EQ(values[2].mFadeInTime, 0.5f);
    EXPECT_EQ(values[2].mFadeOutTime, 0.5f);
    EXPECT_EQ(values[2].mTargetContribution, 1.0f);
    EXPECT_NEAR(values[2].mHoldTime, 0.4f, 0.002f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(modes[i], eTangentFlat);
        EXPECT_EQ(times[i], FrameTime(i) + 0.000001f);
    }

    // Stepped: key 1 from its time until key 2; backwards decodes anew.
    auto at = [&](float frames) {
        return Sample<CompressedPhonemeKeys, PhonemeKey>(loaded.mCurve, frames / 30.0f).mValue;
    };
    EXPECT_EQ(at(1.5f).mPhoneme, Symbol("MM"));
    EXPECT_EQ(at(2.5f).mPhoneme, Symbol("Neutral"));
    EXPECT_EQ(at(0.5f).mPhoneme, Symbol("AA"));
    EXPECT_EQ(loaded.mCurve.GetDecodedIndex(), 0);
    EXPECT_EQ(at(-1.0f).mPhoneme, Symbol("AA"));
    loaded.mCurve.mFlags = AnimationValueInterfaceBase::eValue_Additive;
    const ComputedValue<PhonemeKey> additive =
        Sample<CompressedPhonemeKeys, PhonemeKey>(loaded.mCurve, 1.5f / 30.0f, 0.5f);
    EXPECT_EQ(additive.mAdditiveValue.mTargetContribution, values[1].mTargetContribution);
    EXPECT_EQ(additive.mContribution, 0.0f);
}

// A copy shares the bits and decodes on from where the source stood.
TEST_F(PackedKeysTest, CopiesShareTheBits)
{
    std::vector<Vector3> keys;
    for (int i = 0; i < 50; ++i)
        keys.push_back(Vector3(float(i), 0, 0));
    const Bytes stored = PackedValueBytes(EncodeValues(keys, MixedBlocks(3, 4.0f)), FiftyTimeBits());
    Loaded<CompressedVector3Keys2> loaded(stored);
    Sample(loaded.mCurve, 0.8f);
    MetaClassDescription* type = GetMetaClassDescription<CompressedVector3Keys2>();
    auto* copy = static_cast<CompressedVector3Keys2*>(type->mLifecycle->New());
    type->mLifecycle->Destroy(copy);
    type->mLifecycle->CopyConstruct(copy, &loaded.mCurve);
    EXPECT_EQ(copy->GetValueDecoder().GetBitPosition(), loaded.mCurve.GetValueDecoder().GetBitPosition());
    EXPECT_TRUE(SameBits(Sample(*copy, 1.2f).mValue, Sample(loaded.mCurve, 1.2f).mValue));
    type->mLifecycle->Delete(copy);
    EXPECT_EQ(type->GetTypeName(), "CompressedVector3Keys2");
    EXPECT_EQ(loaded.mCurve.GetValueType(), GetMetaClassDescription<Vector3>());
}

// Streams cut short, fields wider than 32 bits, phoneme indices outside the
// table, more bits than the arena holds and formats without an arena are all
// refused at load: a console line, the stream failed, no keys.
TEST_F(PackedKeysTest, BadStreamsAreRefusedAtLoad)
{
    std::vector<Vector3> keys(20, Vector3(1, 2, 3));
    std::vector<float> times;
    for (int i = 0; i < 20; ++i)
        times.push_back(float(i) * 0.1f);
    const Bytes values = EncodeValues(keys, {{10, false, {}, 4.0f, 1}, {10, true, {}, 1.0f, 2}});
    const Bytes timeBits = EncodeTimes(times, {{20, false, 10, 0.2f}});
    const Bytes stored = PackedValueBytes(values, timeBits);
    for (size_t cut = 1; cut < stored.size(); ++cut) {
        const Bytes part(stored.begin(), stored.begin() + long(cut));
        Loaded<CompressedVector3Keys2> loaded(part, 256);
        EXPECT_EQ(loaded.mResult, eMetaOp_Fail) << cut;
        EXPECT_EQ(loaded.mCurve.GetKeyCount(), 0) << cut;
        EXPECT_TRUE(loaded.mReader.GuardIntact());
        Sample(loaded.mCurve, 1.0f);
    }
    // Each stream shorter than its keys, with the byte counts to match.
    for (const Bytes& bad : {PackedValueBytes(Bytes(values.begin(), values.end() - 2), timeBits),
                             PackedValueBytes(values, Bytes(timeBits.begin(), timeBits.end() - 2))}) {
        Loaded<CompressedVector3Keys2> loaded(bad);
        EXPECT_EQ(loaded.mResult, eMetaOp_Fail);
        EXPECT_TRUE(loaded.mReader.mStream.HasFailed());
        EXPECT_EQ(loaded.mCurve.GetKeyCount(), 0);
    }

    BitWriter wide = VectorHeader(1, 1, false);
    wide.Write(0, 1);
    wide.Write(15, 4); // a 15-bit field fits; 40 would not
    wide.Write(0, 4);
    wide.Write(0, 4);
    wide.Write(1, 4);
    wide.WriteFloat(1.0f);
    wide.Write(0, 15);
    Loaded<CompressedVector3Keys2> fits(PackedValueBytes(wide.GetBytes(), EvenTimes(1)));
    EXPECT_EQ(fits.mResult, eMetaOp_Succeed);
    BitWriter tooWide;
    tooWide.Write(1, 14);
    for (int c = 0; c < 3; ++c)
        tooWide.Write(6, 3); // widths in 6-bit fields: up to 63
    tooWide.Write(0, 4);
    tooWide.Write(15, 4);
    tooWide.Write(3, 3);
    tooWide.Write(1, 2);
    tooWide.Write(0, 1);
    tooWide.Write(0, 1);
    tooWide.Write(40, 6);
    tooWide.Write(0, 6);
    tooWide.Write(0, 6);
    tooWide.Write(1, 4);
    tooWide.WriteFloat(1.0f);
    tooWide.Write(0, 32);
    tooWide.Write(0, 8);
    Loaded<CompressedVector3Keys2> wideLoaded(PackedValueBytes(tooWide.GetBytes(), EvenTimes(1)));
    EXPECT_EQ(wideLoaded.mResult, eMetaOp_Fail);

    Loaded<CompressedPhonemeKeys> badPhoneme(
        PackedValueBytes(EncodePhonemes({{13, 0.1f, 0.1f, 0.1f, 1.0f}}, {{1, {8, 8, 8, 8}, 1.0f}}), EvenTimes(1)));
    EXPECT_EQ(badPhoneme.mResult, eMetaOp_Fail);
    EXPECT_EQ(badPhoneme.mCurve.GetKeyCount(), 0);

    Loaded<CompressedVector3Keys2> overArena(stored, int32_t(values.size()));
    EXPECT_EQ(overArena.mResult, eMetaOp_Fail);
    EXPECT_TRUE(overArena.mReader.GuardIntact());
    Loaded<CompressedQuaternionKeys2> noArena(stored, 0, false);
    EXPECT_EQ(noArena.mResult, eMetaOp_Fail);

    const auto lines = mCapture.Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4].text, "CompressedVector3Keys2: its keys do not decode within their streams");
    EXPECT_EQ(lines[lines.size() - 3].text,
              "CompressedPhonemeKeys: its keys do not decode within their streams, or name no phoneme");
    EXPECT_EQ(lines.back().text, "CompressedQuaternionKeys2: packed keys need the animation's key-data arena, which "
                                 "this animation format does not have");
}

// A stream being written gets the two streams the curve was read from, and
// the curve samples as before.
TEST_F(PackedKeysTest, WritingGivesTheStreamsItWasReadFrom)
{
    const Bytes stored =
        PackedValueBytes(EncodeValues<Transform>({Transform()}, {{1, false, {}, 1.0f, 1}}), EvenTimes(1));
    Loaded<CompressedTransformKeys> loaded(stored);
    const ComputedValue<Transform> before = Sample(loaded.mCurve, 0.0f);
    MetaStreamMemory out;
    AnimationValueSerializeContext context;
    context.mpStream = &out;
    EXPECT_EQ(loaded.mCurve.Serialize(&context, 0), eMetaOp_Succeed);
    EXPECT_EQ(out.GetBytes(), stored);
    EXPECT_EQ(context.mArenaUsed, loaded.mReader.ArenaUsed());
    EXPECT_TRUE(SameBits(Sample(loaded.mCurve, 0.0f).mValue, before.mValue));
}
