/*
 * Checks the computed values that animation mixers sample into and blend from: their start
 * contents, each type's blend rule, ApplyTo, creation through operation 48, and the block pools
 * they are allocated from. Most tests create a value through Made, write a value and a
 * contribution straight into the record behind GetValuePointer, then call BlendInto or ApplyTo and
 * compare the accumulator. The fixture registers types and operations first, because creation goes
 * through the type's description. Pools are shared between types, so the pool tests measure
 * against an earlier reading and give back the blocks they take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/ScriptEnum.h"

namespace {

class ComputedValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both calls run again before each test of the fixture, so they have to bear repetition
        // within one process.
        RegisterEngineTypes<EngineLibrary::eMeta>();
        RegisterComputedValueOperations();
    }
};

// A computed value of T made through T's operation 48, as mixers make them,
// released at the end of the scope.
template <class T>
struct Made {
    // The pointer is not checked here, and Record and BlendedInto follow it, so T needs operation
    // 48 and a free block in its pool.
    Made() : mpValue(CreateComputedValue(GetMetaClassDescription<T>())) {}
    ~Made() { delete mpValue; }
    // The cast holds because mpValue was created from T's own description. Writes through the
    // reference are what BlendInto, ApplyTo and HasContribution then work with.
    ComputedValue<T>& Record() { return *static_cast<ComputedValue<T>*>(mpValue->GetValuePointer()); }
    // Blends the value with this contribution into acc by factor.
    T BlendedInto(T acc, const T& value, float contribution, float factor)
    {
        // Only these two fields are set; others, such as a transform's mRotationContribution, keep
        // their start values. acc is a copy, so the caller's accumulator is not changed and the
        // result is the returned one.
        Record().mValue = value;
        Record().mContribution = contribution;
        mpValue->BlendInto(&acc, factor);
        return acc;
    }
    ComputedValueBase* mpValue;
};

} // namespace

TEST_F(ComputedValueTest, StartValuesByType)
{
    Made<Quaternion> rotation;
    ASSERT_NE(rotation.mpValue, nullptr);
    // The value starts as four zeros, which is no rotation, while the additive part starts at the
    // identity, the neutral rotation.
    EXPECT_EQ(rotation.Record().mValue, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(rotation.Record().mAdditiveValue, Quaternion::Identity);
    EXPECT_EQ(rotation.Record().mContribution, 0.0f);
    EXPECT_EQ(rotation.Record().mPassThroughFactor, 1.0f);
    Made<Color> colour;
    EXPECT_EQ(colour.Record().mValue, Color(0, 0, 0, 0));
    EXPECT_EQ(colour.Record().mAdditiveValue, Color(0, 0, 0, 1));
    Made<Transform> transform;
    EXPECT_EQ(transform.Record().mValue.mRot, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(transform.Record().mAdditiveValue.mRot, Quaternion::Identity);
    EXPECT_EQ(transform.Record().mRotationContribution, 0.0f);
    Made<Polar> polar;
    EXPECT_EQ(polar.Record().mValue.mR, 0.0f);
    Made<PhonemeKey> phoneme;
    EXPECT_TRUE(PhonemeKey::Equivalent(phoneme.Record().mValue, PhonemeKey::kDefault));
    // The cast selects the const overload, which has to lead to the same record as the other one.
    EXPECT_EQ(static_cast<const ComputedValueBase*>(phoneme.mpValue)->GetValuePointer(),
              phoneme.mpValue->GetValuePointer());
}

TEST_F(ComputedValueTest, BlendRulesByType)
{
    // Contribution and factor multiply into one weight: 0 + (8 - 0) * 0.5 * 0.5 = 2. With a
    // contribution of 0 the accumulator stays at 3, whatever the factor.
    EXPECT_EQ(Made<float>().BlendedInto(0.0f, 8.0f, 0.5f, 0.5f), 2.0f);
    EXPECT_EQ(Made<float>().BlendedInto(3.0f, 8.0f, 0.0f, 0.5f), 3.0f);
    EXPECT_EQ(Made<float>().BlendedInto(0.0f, 1.0f, 1.0f, 2.0f), 2.0f); // the factor is not clamped
    EXPECT_EQ(Made<int>().BlendedInto(1, 10, 1.0f, 0.25f), 3);          // 1 + trunc(2.25)
    EXPECT_EQ(Made<int>().BlendedInto(1, -10, 1.0f, 0.25f), -1);        // 1 + trunc(-2.75)
    // The difference min - max does not fit in an int, and with a weight of -1 the exact result, 2
    // * max - min, lies far above the largest int. The blend has to stay at the maximum instead of
    // wrapping.
    EXPECT_EQ(Made<int>().BlendedInto(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1.0f, -1.0f),
              std::numeric_limits<int>::max());
    // A bool has nothing between its two values, so it switches once the weight reaches 0.5, that
    // value included. A weight of 0.49 or NaN keeps the accumulator.
    EXPECT_EQ(Made<bool>().BlendedInto(false, true, 1.0f, 0.5f), true);
    EXPECT_EQ(Made<bool>().BlendedInto(false, true, 1.0f, 0.49f), false);
    EXPECT_EQ(Made<bool>().BlendedInto(false, true, std::nanf(""), 1.0f), false);
    EXPECT_EQ(Made<String>().BlendedInto(String("a"), String("b"), 0.5f, 1.0f), "b");
    EXPECT_EQ(Made<Vector3>().BlendedInto(Vector3(), Vector3(4, 8, 12), 0.5f, 0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(Made<Color>().BlendedInto(Color(), Color(4, 8, 12, 16), 1.0f, 0.25f), Color(1, 2, 3, 4));
    // Angles blend as plain numbers: halfway from 350 to 10 is 180, not 0 by the short way round.
    const Polar polar = Made<Polar>().BlendedInto(Polar(1, 350, 0), Polar(3, 10, 20), 1.0f, 0.5f);
    EXPECT_EQ(polar.mR, 2.0f);
    EXPECT_EQ(polar.mTheta, 180.0f);
    const PhonemeKey aa{Symbol("AA"), 1, 2, 3, 4};
    // Phoneme keys do not blend: even at full weight the accumulator keeps its default key.
    EXPECT_TRUE(PhonemeKey::Equivalent(Made<PhonemeKey>().BlendedInto(PhonemeKey(), aa, 1.0f, 1.0f), PhonemeKey()));

    const Quaternion turn(Vector3::Up, 1.0f);
    Quaternion expected;
    // The weight is 0.6 * 0.5 = 0.3; halving a float is exact, so BlendInto and this Slerp work
    // with the same parameter.
    Quaternion::Slerp(expected, Quaternion::Identity, turn, 0.3f);
    EXPECT_EQ(Made<Quaternion>().BlendedInto(Quaternion::Identity, turn, 0.6f, 0.5f), expected);
}

// 1.0 or 0.0, not the contribution; a NaN counts as contributing.
TEST_F(ComputedValueTest, HasContributionIsAnAnswerNotAWeight)
{
    Made<float> value;
    EXPECT_EQ(value.mpValue->HasContribution(), 0.0f);
    value.Record().mContribution = 0.25f;
    EXPECT_EQ(value.mpValue->HasContribution(), 1.0f);
    value.Record().mContribution = std::nanf("");
    EXPECT_EQ(value.mpValue->HasContribution(), 1.0f);
}

// Translation and rotation blend by their own contributions.
TEST_F(ComputedValueTest, TransformsWeighTranslationAndRotationApart)
{
    Made<Transform> value;
    const Quaternion turn(Vector3::Up, 1.0f);
    value.Record().mValue = Transform(turn, Vector3(10, 0, 0));
    value.Record().mContribution = 0.0f;
    value.Record().mRotationContribution = 0.3f;
    // Unlike a float, a transform answers with a weight here: the rotation's 0.3, since the
    // translation's contribution is 0.
    EXPECT_EQ(value.mpValue->HasContribution(), 0.3f);
    Transform acc;
    value.mpValue->BlendInto(&acc, 1.0f);
    Quaternion expected;
    Quaternion::Slerp(expected, Quaternion::Identity, turn, 0.3f);
    EXPECT_EQ(acc.mRot, expected);
    EXPECT_EQ(acc.mTrans, Vector3());
    value.Record().mContribution = 0.5f;
    value.Record().mRotationContribution = 0.0f;
    // BlendInto builds on what the accumulator holds, so without this reset the first rotation
    // would remain and the identity check below would fail.
    acc = Transform();
    value.mpValue->BlendInto(&acc, 0.5f);
    // 10 * 0.5 * 0.5 = 2.5, the translation's contribution times the factor.
    EXPECT_EQ(acc.mTrans, Vector3(2.5f, 0, 0));
    EXPECT_EQ(acc.mRot, Quaternion::Identity);
}

// Mixers compute a value's sample into the first pointer and read the
// second; a keyframed curve fills the record the computed value holds.
TEST_F(ComputedValueTest, ValuesComputeIntoTheRecord)
{
    KeyframedValue<float> curve;
    for (float time : {0.0f, 1.0f}) {
        KeyframedValue<float>::Sample key;
        key.mTime = time;
        key.mValue = time * 4.0f;
        key.mTangentMode = eTangentKnot;
        curve.mSamples.Add(key);
    }
    // Derives each key's reciprocal time to the next key from the times, so it comes after the
    // last Add and before sampling.
    curve.UpdateRecipTimes();
    Made<float> value;
    const float contribution = 0.5f;
    // Halfway between the keys 0 and 4 the curve gives 2, and the contribution goes into the
    // record with it. The blend then yields 0 + 2 * 0.5 = 1; without the stored contribution it
    // would not.
    curve.ComputeValue(value.mpValue->GetValuePointer(), 0.5f, &contribution);
    float acc = 0.0f;
    value.mpValue->BlendInto(&acc, 1.0f);
    EXPECT_EQ(acc, 1.0f);
}

// ApplyTo lays the value over a current one by the contribution: nothing at
// 0 or below (or NaN), all of it from 1 on, the type's blend between; a
// transform's translation and rotation each by their own.
TEST_F(ComputedValueTest, ApplyToLaysTheValueOverTheCurrentOne)
{
    struct Case {
        float mContribution;
        float mExpected;
    };
    // With 2 as the current value and 10 laid over it, 0.25 gives 2 + 8 * 0.25 = 4. At 1.5 the
    // result stops at 10, where carrying on along the line would give 14.
    const Case cases[] = {{-1.0f, 2.0f}, {0.0f, 2.0f},  {std::numeric_limits<float>::quiet_NaN(), 2.0f},
                          {0.25f, 4.0f}, {1.0f, 10.0f}, {1.5f, 10.0f}};
    Made<float> value;
    for (const Case& c : cases) {
        value.Record().mValue = 10.0f;
        value.Record().mContribution = c.mContribution;
        float current = 2.0f;
        value.mpValue->ApplyTo(&current);
        EXPECT_EQ(current, c.mExpected) << c.mContribution;
    }
    Made<String> text;
    text.Record().mValue = "run";
    text.Record().mContribution = 0.75f;
    String current = "walk";
    text.mpValue->ApplyTo(&current);
    EXPECT_EQ(current, "run");

    const Quaternion turn(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    Made<Transform> transform;
    transform.Record().mValue = Transform(turn, Vector3(4, 0, 0));
    transform.Record().mContribution = 0.5f;
    transform.Record().mRotationContribution = 0.0f;
    Transform place(Quaternion::Identity, Vector3(2, 0, 0));
    transform.mpValue->ApplyTo(&place);
    EXPECT_EQ(place.mTrans, Vector3(3, 0, 0));
    EXPECT_EQ(place.mRot, Quaternion::Identity);
    transform.Record().mContribution = 0.0f;
    transform.Record().mRotationContribution = 1.0f;
    // place still holds the first result: its translation stays at 3 because that contribution is
    // now 0, while the rotation is replaced whole.
    transform.mpValue->ApplyTo(&place);
    EXPECT_EQ(place.mTrans, Vector3(3, 0, 0));
    EXPECT_EQ(place.mRot, turn);
}

// An initial value is copied by the value types' creators and ignored by
// the enumeration's; a type without operation 48 cannot be mixed.
TEST_F(ComputedValueTest, InitialValuesAndTypesWithoutTheOperation)
{
    const Vector3 start(1, 2, 3);
    ComputedValueBase* vector = CreateComputedValue(GetMetaClassDescription<Vector3>(), &start);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(static_cast<ComputedValue<Vector3>*>(vector->GetValuePointer())->mValue, start);
    delete vector;

    // Puts operation 48 on ScriptEnum's description, which the creation below relies on.
    InstallComputedValueOperation<ScriptEnum>();
    ScriptEnum calm;
    calm.mCurValue = "calm";
    ComputedValueBase* mood = CreateComputedValue(GetMetaClassDescription<ScriptEnum>(), &calm);
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(static_cast<ComputedValue<ScriptEnum>*>(mood->GetValuePointer())->mValue.mCurValue, "");
    delete mood;

    EXPECT_EQ(CreateComputedValue(GetMetaClassDescription<Vector2>()), nullptr);
    CreateComputedValueRequest request;
    // Here the answer itself is a failure. A pool without free blocks differs: the operation
    // succeeds and only the result is null.
    EXPECT_EQ(MetaOperation_ReturnZero(nullptr, GetMetaClassDescription<Vector2>(), nullptr, &request), eMetaOp_Fail);
    EXPECT_EQ(request.mpResult, nullptr);
}

// A pool run dry gives no computed value: operation 48 still answers 1, with
// a null result, and makes one again once a block is back.
TEST_F(ComputedValueTest, NoBlockMeansNoValue)
{
    MetaClassDescription* type = GetMetaClassDescription<Transform>();
    BlockPool* pool = ComputedValueDerived<Transform>::Pool();
    ASSERT_NE(pool, nullptr);
    // Taking one block first makes sure the pool has a chunk before its chunk count becomes the
    // limit. The loop then drains the free blocks until Alloc returns null, and taken remembers
    // them for the return at the end.
    std::vector<void*> taken = {pool->Alloc()};
    ASSERT_NE(taken[0], nullptr);
    pool->SetChunkLimit(pool->GetChunkCount());
    while (void* block = pool->Alloc())
        taken.push_back(block);

    // Set beforehand, so that the null comes from the operation.
    CreateComputedValueRequest request;
    // Any non-null address will do, as it is only compared and never followed.
    request.mpResult = reinterpret_cast<ComputedValueBase*>(&taken);
    MetaOperation create = type->GetOperation(eMetaOpCreateComputedValue);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr, type, nullptr, &request), eMetaOp_Succeed);
    EXPECT_EQ(request.mpResult, nullptr);
    EXPECT_EQ(CreateComputedValue(type), nullptr);

    pool->Free(taken.back());
    taken.pop_back();
    ComputedValueBase* value = CreateComputedValue(type);
    EXPECT_NE(value, nullptr);
    delete value;
    // The pool outlasts this test and serves other types of the same size, so the limit is lifted
    // and the blocks go back before leaving.
    pool->SetChunkLimit(0);
    for (void* block : taken)
        pool->Free(block);
}

// Types of equal size share one pool, which gets every block back.
TEST_F(ComputedValueTest, ValuesComeFromTheSizeClassPoolsAndGoBack)
{
    EXPECT_EQ(ComputedValueDerived<float>::Pool(), ComputedValueDerived<int>::Pool());
    EXPECT_EQ(ComputedValueDerived<Quaternion>::Pool(), ComputedValueDerived<Color>::Pool());
    EXPECT_EQ(ComputedValueDerived<String>::Pool(), ComputedValueDerived<ScriptEnum>::Pool());
    BlockPool* pool = ComputedValueDerived<Transform>::Pool();
    ASSERT_NE(pool, nullptr);
    // A block may be larger than the object, so the usage below is counted in block sizes, not in
    // sizeof.
    EXPECT_GE(pool->GetBlockSize(), sizeof(ComputedValueDerived<Transform>));
    // Other values may already live in the shared pool, so this reading is the baseline rather
    // than 0.
    const size_t before = pool->GetUsedBytes();
    ComputedValueBase* values[10];
    for (ComputedValueBase*& value : values)
        value = CreateComputedValue(GetMetaClassDescription<Transform>());
    EXPECT_EQ(pool->GetUsedBytes(), before + 10 * pool->GetBlockSize());
    for (ComputedValueBase* value : values)
        delete value;
    EXPECT_EQ(pool->GetUsedBytes(), before);
}
