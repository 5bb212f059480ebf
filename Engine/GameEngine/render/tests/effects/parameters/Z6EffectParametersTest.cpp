/*
 * Pins the stored form of a parameter set: ids are added, the set is serialised through its
 * reflected description, and the bytes are compared word by word before being read back into a
 * second set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaScalarOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "render/effects/parameters/Z6EffectParameters.h"

namespace {

// The same meta operation writes here and reads back in the test; only the way the stream is
// constructed differs. A failed write is reported by EXPECT, which does not stop the function, so
// the bytes are still returned.
std::vector<uint8_t> Write(Z6EffectParameters& set)
{
    MetaStreamMemory stream;
    EXPECT_EQ(PerformMetaOperation(&set, GetMetaClassDescription<Z6EffectParameters>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &stream),
              eMetaOp_Succeed);
    return stream.GetBytes();
}

} // namespace

TEST(Z6EffectParametersTest, StoredAsItsEightWordsInOrder)
{
    RegisterScalarSerialize();
    MetaClassDescription* description = GetMetaClassDescription<Z6EffectParameters>();
    EXPECT_STREQ(description->mTypeName, "Z6EffectParameters");
    ASSERT_NE(description->mFirstMember, nullptr);
    EXPECT_STREQ(description->mFirstMember->mName, "mParameters");
    EXPECT_STREQ(description->mFirstMember->GetMemberTypeDescription()->mTypeName, "SArray<unsigned long,8>");

    Z6EffectParameters set;
    set.Add(0);
    set.Add(33);
    set.Add(228);
    // The member is no plain scalar, so it sits in a size block that counts itself.
    const std::vector<uint8_t> bytes = Write(set);
    // ASSERT rather than EXPECT: the loop below reads four bytes per step and would run past the
    // end on an odd length.
    ASSERT_EQ(bytes.size(), 36u);
    std::vector<uint32_t> words;
    for (size_t at = 0; at < bytes.size(); at += 4)
        words.push_back(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                        uint32_t(bytes[at + 3]) << 24);
    // Id n sets bit n % 32 of word n / 32, so 33 becomes bit 1 of word 1 and 228 bit 4 of word 7.
    // The leading 36 is the 4-byte size plus 32 bytes of words.
    EXPECT_EQ(words, (std::vector<uint32_t>{36, 0x1, 0x2, 0, 0, 0, 0, 0, 0x10}));

    MetaStreamMemory in(bytes.data(), bytes.size());
    Z6EffectParameters read;
    EXPECT_EQ(PerformMetaOperation(&read, description, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in),
              eMetaOp_Succeed);
    EXPECT_EQ(read, set);
}
