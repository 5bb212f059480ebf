/*
 * Feeds altered effect binaries to Z6EffectBinary and checks at which stage they are refused. A
 * test writer produces one well-formed file, and the tests change its bytes or its header fields
 * and read the result through a memory stream. Out-of-range indices, types and levels must still
 * read, then fail ValidateEffectVariant; for a bad index GetEffect must also give an invalid
 * effect without passes. The last test expects no particular outcome and simply uses whatever
 * still reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStreamMemory.h"
#include "render/effects/binaries/EffectVariantValidation.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/types/EffectTypes.h"
#include "render/fuzz/EffectBinaryExercise.h"
#include "render/tests/effects/Z6fxbTestWriter.h"
#include "support/ConsoleCapture.h"

namespace {

// The baseline that the other tests damage. Its parameter ids include 0 and 228, the ends of the
// accepted range, since -1 and 229 are refused below. Changing the number of passes, parameters or
// sampler states also changes the count of index fields that the range test asserts.
Z6fxbTestWriter MakeWriter()
{
    Z6fxbTestWriter writer;
    writer.mEffectType = eEffect_NormalMap3Lights;
    writer.mEffectTechnique = 1;
    Z6fxbTestWriter::Variant variant;
    variant.mVariance = 0x10000;
    variant.mPlatform = 7;
    Z6fxbTestWriter::Pass pass;
    pass.mVertexProgram = {0x00, 0x03, 0xFE, 0xFF};
    pass.mFragmentProgram = {0x00, 0x03, 0xFF, 0xFF};
    pass.mVertexParameters = {{0, 0}, {228, 10}};
    pass.mFragmentParameters = {{107, 3}, {180, 20}};
    variant.mPasses = {pass, pass};
    // 107 and 164 lie just inside the range for sampler states: 106 and 165 are among the values
    // refused below.
    variant.mSamplerStates = {{107, 1, 1}, {164, 2, 2}};
    writer.mVariants = {variant};
    return writer;
}

// A file that fails to read is simply dropped. There is no expectation here, so a test using this
// passes as long as nothing crashes.
void ReadAndUse(const std::vector<uint8_t>& bytes)
{
    Z6EffectBinary binary;
    MetaStreamMemory stream(bytes.data(), bytes.size());
    if (binary.Serialize(stream))
        ExerciseEffectBinary(binary);
}

class Z6EffectBinaryMutationTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    // Capture and device are members, so they exist before SetUp runs and outlast the binaries and
    // effects that a test body creates.
    velmora_test::ConsoleCapture mCapture;
    ExerciseDevice mDevice;
};

} // namespace

// Establishes that the baseline is accepted; otherwise the refusals in the other tests could come
// from something else in the file.
TEST_F(Z6EffectBinaryMutationTest, TheWellFormedVariantIsValid)
{
    Z6fxbTestWriter writer = MakeWriter();
    Z6EffectBinary binary;
    const std::vector<uint8_t> bytes = writer.Bytes();
    MetaStreamMemory stream(bytes.data(), bytes.size());
    ASSERT_TRUE(binary.Serialize(stream));
    auto* variant = dynamic_cast<Z6EffectBinaryDataCg*>(binary.GetVariants().GetHead());
    ASSERT_NE(variant, nullptr);
    EXPECT_TRUE(ValidateEffectVariant(binary, *variant)) << mCapture.Text();
    Z6Effect* effect = binary.GetEffect(variant->mVariance);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsValid());
    EXPECT_EQ(effect->GetPassCount(), 2);
    ExerciseEffect(*effect);
}

TEST_F(Z6EffectBinaryMutationTest, EveryStoredIndexIsRangeChecked)
{
    Z6fxbTestWriter writer = MakeWriter();
    const std::vector<uint8_t> good = writer.Bytes();
    const std::vector<Z6fxbTestWriter::IndexField> fields = writer.mIndexOffsets;
    // Each pass has four parameter entries of two indices, which makes 8 fields. Two passes, one
    // platform and two sampler-state parameters give 16 + 1 + 2 = 19.
    ASSERT_EQ(fields.size(), 2u * 8u + 1u + 2u);
    const int32_t kMin = int32_t(0x80000000), kMax = 0x7FFFFFFF;
    // The rows are indexed by the field's mKind, so their order must match the writer's numbering.
    // Each row holds values just outside the accepted range together with both extremes of
    // int32_t.
    const std::vector<int32_t> hostile[] = {{-1, 229, kMax, kMin},            // parameter id
                                            {-1, 512, 1000, kMax, kMin},      // constant register
                                            {-1, 16, 256, 261, kMax, kMin},   // sampler stage
                                            {-1, 9, kMax, kMin},              // platform kind
                                            {-1, 106, 165, 229, kMax, kMin}}; // sampler-state parameter
    for (const Z6fxbTestWriter::IndexField& field : fields)
        for (int32_t value : hostile[field.mKind]) {
            std::vector<uint8_t> bytes = good;
            // Only the four bytes of one index change in a fresh copy, so a refusal can be traced
            // to that field. memcpy also works when the offset is not aligned.
            std::memcpy(&bytes[field.mOffset], &value, 4);
            Z6EffectBinary binary;
            MetaStreamMemory stream(bytes.data(), bytes.size());
            // An index does not affect the layout of the file, so the read must succeed and leave
            // the refusal to validation.
            ASSERT_TRUE(binary.Serialize(stream));
            auto* variant = dynamic_cast<Z6EffectBinaryDataCg*>(binary.GetVariants().GetHead());
            ASSERT_NE(variant, nullptr);
            EXPECT_FALSE(ValidateEffectVariant(binary, *variant)) << "offset " << field.mOffset << " value " << value;
            // The effect exists, keeps no pass and is not valid.
            Z6Effect* effect = binary.GetEffect(variant->mVariance);
            ASSERT_NE(effect, nullptr);
            EXPECT_FALSE(effect->IsValid());
            EXPECT_EQ(effect->GetPassCount(), 0);
        }
}

TEST_F(Z6EffectBinaryMutationTest, BadBinaryTypeAndLevelAreRefused)
{
    for (int32_t type : {-1, kEffectTypeCount})
        for (int32_t level : {1, -1, kEffectQualityLevelCount}) {
            Z6fxbTestWriter writer = MakeWriter();
            // Here -1 is a marker for the valid type and is not written to the file, which lets
            // bad levels be tried alone.
            writer.mEffectType = type == -1 ? eEffect_NormalMap3Lights : type;
            writer.mEffectTechnique = level;
            // The valid type at level 1 is the accepted baseline. Skipping it leaves five files:
            // two bad levels with the valid type, and three levels with a type one past the last.
            if (type == -1 && level == 1)
                continue;
            const std::vector<uint8_t> bytes = writer.Bytes();
            Z6EffectBinary binary;
            MetaStreamMemory stream(bytes.data(), bytes.size());
            ASSERT_TRUE(binary.Serialize(stream));
            auto* variant = dynamic_cast<Z6EffectBinaryDataCg*>(binary.GetVariants().GetHead());
            EXPECT_FALSE(ValidateEffectVariant(binary, *variant)) << type << " " << level;
        }
}

// Each byte in turn set to 0x00, 0x7F, 0x80 and 0xFF, and the file cut at
// every length: reads fail or succeed, never touch memory they do not own.
TEST_F(Z6EffectBinaryMutationTest, ByteMutationsAndTruncations)
{
    Z6fxbTestWriter writer = MakeWriter();
    const std::vector<uint8_t> good = writer.Bytes();
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
            // Each mutation starts from the good bytes, so changes do not add up.
            std::vector<uint8_t> bytes = good;
            bytes[i] = value;
            ReadAndUse(bytes);
        }
    // The cuts run from an empty file to one that lacks just its last byte.
    for (size_t size = 0; size < good.size(); ++size)
        ReadAndUse(std::vector<uint8_t>(good.begin(), good.begin() + long(size)));
}
