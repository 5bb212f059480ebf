/*
 * Drives arrays of curve keys through the container's own element calls and through the meta
 * serialiser, where the value type decides what a default or stored key looks like. Each test
 * fills an array with keys from the small helpers, changes or streams it, and compares contents,
 * capacity or exact bytes. The fixture registers the engine types before every test, because the
 * serialising tests look up type descriptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/KeyStreamReading.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"

using namespace animvalues_test;

namespace {

class SampleArrayReflectionTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

template <class T>
using Keys = DCArray<typename KeyframedValue<T>::Sample>;

// Only time and value are set; the reciprocal, interpolate flag and tangent mode keep the sample's
// defaults.
template <class T>
typename KeyframedValue<T>::Sample Key(float time, const T& value)
{
    typename KeyframedValue<T>::Sample key;
    key.mTime = time;
    key.mValue = value;
    return key;
}

std::vector<std::string> Texts(const Keys<String>& keys)
{
    std::vector<std::string> out;
    for (const auto& key : keys)
        out.push_back(key.mValue.c_str());
    return out;
}

} // namespace

TEST_F(SampleArrayReflectionTest, SettingAnElementWithoutAValueStoresTheDefaultKey)
{
    Keys<Polar> polar;
    polar.AllocateElements(4);
    // The key is given other values first, so the checks after SetElement show that it was reset
    // and not merely left at its defaults.
    polar[3] = Key(5.0f, Polar(3.0f, 2.0f, 1.0f));
    polar[3].mTangentMode = eTangentFlat;
    polar[3].mbInterpolateToNextKey = false;
    polar.SetElement(3, nullptr, nullptr, nullptr);
    EXPECT_EQ(polar[3].mTime, 0.0f);
    EXPECT_EQ(polar[3].mRecipTimeToNextSample, 1.0f);
    EXPECT_TRUE(polar[3].mbInterpolateToNextKey);
    EXPECT_EQ(polar[3].mTangentMode, eTangentUnknown);
    EXPECT_EQ(polar[3].mValue.mR, 1.0f);
    EXPECT_EQ(polar[3].mValue.mTheta, 0.0f);

    Keys<Color> colour;
    colour.AllocateElements(1);
    // A null value pointer means a default key, not a zeroed one: alpha comes out as 1 while red
    // is 0.
    colour.SetElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(colour[0].mValue.a, 1.0f);
    EXPECT_EQ(colour[0].mValue.r, 0.0f);
}

// A full array grows by max(capacity, 4): 0 becomes 4, 4 becomes 8 and 6 becomes 12. Inserting
// shifts the later keys up by one, and inserting at the size appends.
TEST_F(SampleArrayReflectionTest, InsertGrowsByTheLargerOfTheCapacityAndFour)
{
    Keys<String> keys;
    for (const char* text : {"A", "B", "C"}) {
        const auto key = Key(0.0f, String(text));
        keys.InsertElement(keys.GetSize(), nullptr, &key, nullptr);
    }
    EXPECT_EQ(keys.GetCapacity(), 4);
    const auto inserted = Key(1.0f, String("new"));
    keys.InsertElement(1, nullptr, &inserted, nullptr);
    EXPECT_EQ(Texts(keys), (std::vector<std::string>{"A", "new", "B", "C"}));
    // The array already holds four keys in a capacity of four, so this fifth one forces the growth
    // to 8.
    keys.InsertElement(4, nullptr, &inserted, nullptr);
    EXPECT_EQ(keys.GetCapacity(), 8);

    Keys<String> six;
    six.SetCapacity(6);
    for (int i = 0; i < 6; ++i)
        six.InsertElement(i, nullptr, &inserted, nullptr);
    six.InsertElement(0, nullptr, &inserted, nullptr);
    EXPECT_EQ(six.GetCapacity(), 12);

    // Removing the middle key keeps the capacity.
    keys.RemoveElement(1);
    // Removing index 1 moved the appended "new" from index 4 down to 3, so the order of these two
    // calls matters.
    keys.RemoveElement(3);
    EXPECT_EQ(Texts(keys), (std::vector<std::string>{"A", "B", "C"}));
    keys.RemoveElement(1);
    EXPECT_EQ(Texts(keys), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(keys.GetCapacity(), 8);

    // A copy keeps the capacity and the keys.
    const Keys<String> copy(keys);
    EXPECT_EQ(copy.GetCapacity(), 8);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"A", "C"}));
}

TEST_F(SampleArrayReflectionTest, AStoredCountOfZeroOrWithItsTopBitReadsNothing)
{
    // 0x80000001 is negative when taken as a signed 32-bit count. Both counts succeed without
    // reading an element, and the stream holds nothing after the count.
    for (uint32_t count : {0u, 0x80000001u}) {
        Keys<float> keys;
        // This key is there before the read and must survive it: a count that reads nothing does
        // not clear the array.
        keys.Add(Key(2.0f, 7.0f));
        Bytes bytes;
        Put<uint32_t>(bytes, count);
        MetaStreamMemory stream(bytes.data(), bytes.size());
        EXPECT_EQ(PerformMetaOperation(&keys, GetMetaClassDescription<Keys<float>>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &stream),
                  eMetaOp_Succeed)
            << count;
        ASSERT_EQ(keys.GetSize(), 1) << count;
        EXPECT_EQ(keys[0].mValue, 7.0f);
    }
}

TEST_F(SampleArrayReflectionTest, AColourKeyIsStoredWithoutItsReciprocal)
{
    Keys<Color> keys;
    auto key = Key(0.5f, Color(0.25f, 0.5f, 0.75f, 1.0f));
    key.mTangentMode = eTangentSmooth;
    // A value that would be easy to spot in the output; the expected bytes have no place for it.
    key.mRecipTimeToNextSample = 9.0f;
    keys.Add(key);
    MetaStreamMemory written;
    ASSERT_EQ(PerformMetaOperation(&keys, GetMetaClassDescription<Keys<Color>>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &written),
              eMetaOp_Succeed);
    // The layout is the count, then per key the time, the interpolate flag as the character '1',
    // the tangent mode and the four channels: 4 + 4 + 1 + 4 + 16 = 29 bytes for one key.
    Bytes want;
    Put<uint32_t>(want, 1);
    Put<float>(want, 0.5f);
    want.push_back('1');
    Put<int32_t>(want, eTangentSmooth);
    for (float channel : {0.25f, 0.5f, 0.75f, 1.0f})
        Put<float>(want, channel);
    EXPECT_EQ(written.GetBytes(), want);
}
