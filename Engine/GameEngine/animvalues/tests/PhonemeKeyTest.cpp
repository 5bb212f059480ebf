#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animvalues/PhonemeKey.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStreamMemory.h"

TEST(PhonemeKeyTest, DefaultKeyAndPhonemeCodes)
{
    const PhonemeKey key;
    EXPECT_EQ(key.mPhoneme, Symbol("neutral"));
    EXPECT_EQ(key.mFadeInTime, 0.0f);
    EXPECT_EQ(key.mHoldTime, 0.0f);
    EXPECT_EQ(key.mFadeOutTime, 0.0f);
    EXPECT_EQ(key.mTargetContribution, 1.0f);
    EXPECT_TRUE(PhonemeKey::Equivalent(key, PhonemeKey::kDefault));

    const char* const names[] = {"AA", "EE", "I", "O", "U", "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral"};
    for (int i = 0; i < PhonemeKey::kNumPhonemes; ++i)
        EXPECT_EQ(PhonemeKey::sPhonemeSymbols[i], Symbol(names[i])) << i;
}

TEST(PhonemeKeyTest, EquivalenceIsExact)
{
    const PhonemeKey a{Symbol("AA"), 0.1f, 0.2f, 0.3f, 1.0f};
    PhonemeKey b = a;
    b.mPhoneme = Symbol("aa");
    EXPECT_TRUE(PhonemeKey::Equivalent(a, b));
    b.mHoldTime = std::nextafter(0.2f, 1.0f);
    EXPECT_FALSE(PhonemeKey::Equivalent(a, b));
    PhonemeKey nan = a;
    nan.mFadeInTime = NAN;
    EXPECT_FALSE(PhonemeKey::Equivalent(nan, nan));

    EquivalenceRequest request;
    request.mpOther = &a;
    PhonemeKey c = a;
    PerformMetaOperation(&c, GetMetaClassDescription<PhonemeKey>(), nullptr, eMetaOpEquivalence, nullptr, &request);
    EXPECT_TRUE(request.mbEqual);
}

// The five members in order; the Symbol with its empty debug text.
TEST(PhonemeKeyTest, SerializesItsMembers)
{
    MetaClassDescription::RegisterAll();
    PhonemeKey key{Symbol("MM"), 0.25f, 0.5f, 0.75f, 0.5f};
    MetaStreamMemory writer;
    MetaClassDescription* type = GetMetaClassDescription<PhonemeKey>();
    EXPECT_EQ(PerformMetaOperation(&key, type, nullptr, eMetaOpSerialize, nullptr, &writer), eMetaOp_Succeed);
    const std::vector<uint8_t>& bytes = writer.GetBytes();
    ASSERT_EQ(bytes.size(), 8u + 4u + 16u);
    uint64_t crc = 0;
    std::memcpy(&crc, bytes.data(), 8);
    EXPECT_EQ(crc, Symbol("MM").mCrc64);

    PhonemeKey read;
    MetaStreamMemory reader(bytes.data(), bytes.size());
    EXPECT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, nullptr, &reader), eMetaOp_Succeed);
    EXPECT_TRUE(PhonemeKey::Equivalent(read, key));
}
