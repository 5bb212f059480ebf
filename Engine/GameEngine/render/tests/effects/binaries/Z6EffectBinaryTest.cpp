/*
 * Reads effect binaries built by a test writer, checks the fields and variants that come out, and
 * checks that the engine writes the same bytes back apart from the state hash. MakeVariant
 * supplies variants with recognisable values, and Read passes a byte array through a memory stream
 * and insists that it is used up. The remaining tests cover an unknown variant class between known
 * ones, a file with no variants, and files cut at each possible length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "render/effects/binaries/EffectStateHash.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/effects/Z6fxbTestWriter.h"
#include "support/ConsoleCapture.h"

namespace {

// Passes of one variant differ in two places: the last program byte is the pass index, and the
// stream flags are 0x5 plus the index. The fragment program is left empty, so a zero-length buffer
// is part of each file.
Z6fxbTestWriter::Variant MakeVariant(uint32_t variance, int passes)
{
    Z6fxbTestWriter::Variant variant;
    variant.mVariance = variance;
    variant.mPlatform = 1;
    for (int i = 0; i < passes; ++i) {
        Z6fxbTestWriter::Pass pass;
        pass.mVertexProgram = {0x00, 0x02, 0xFE, 0xFF, uint8_t(i)};
        pass.mStreamFlags = 0x5u + uint32_t(i);
        pass.mVertexParameters = {{0, 0}, {3, 4}};
        pass.mFragmentParameters = {{107, 2}};
        pass.mStateBlock[1] = 0x1234;
        pass.mParameters[0] = 0x9;
        pass.mFragmentOffsets = {7, 8};
        pass.mNeededInterface = 0x5;
        variant.mPasses.push_back(pass);
    }
    variant.mSamplerStates = {{107, 0x11, 0xFF}};
    variant.mParameters[3] = 0x80;
    return variant;
}

// Leftover bytes count as a failure, so a reader that accepts a file but stops too early is caught
// as well.
bool Read(Z6EffectBinary& binary, const std::vector<uint8_t>& bytes)
{
    MetaStreamMemory stream(bytes.data(), bytes.size());
    return binary.Serialize(stream) && stream.GetRemaining() == 0;
}

class Z6EffectBinaryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
    velmora_test::ConsoleCapture mCapture;
};

} // namespace

TEST_F(Z6EffectBinaryTest, ReadsWhatAToolWrites)
{
    Z6fxbTestWriter writer;
    // This is not the hash the engine computes. The read must succeed all the same and keep the
    // value as it was stored.
    writer.mStateCrc = 0xDEADBEEF;
    writer.mEffectType = eEffect_NormalMap3Lights;
    writer.mEffectFeatures = 0x3;
    writer.mEffectTechnique = 2;
    writer.mVariants = {MakeVariant(0x10000, 2), MakeVariant(0x0, 1)};
    // The first variant keeps the writer's default class while this one is stored under the base
    // class of the bytecode kind, so the casts below can tell whether the stored name chose the
    // object's class.
    writer.mVariants[1].mClass = "Z6EffectBinaryDataCg";

    Z6EffectBinary binary;
    ASSERT_TRUE(Read(binary, writer.Bytes())) << mCapture.Text();
    EXPECT_EQ(binary.mStateCrc, 0xDEADBEEFu);
    EXPECT_EQ(binary.mEffectType, eEffect_NormalMap3Lights);
    EXPECT_EQ(binary.mEffectFeatures, 0x3u);
    EXPECT_EQ(binary.mEffectTechnique, 2);
    ASSERT_EQ(binary.GetVariants().GetCount(), 2);

    auto* first = dynamic_cast<Z6EffectBinaryDataHlsl_D3D*>(binary.GetVariants().GetHead());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mVariance, 0x10000u);
    EXPECT_EQ(first->mPlatform, 1);
    // The next line takes a reference to pass 1, so the size has to be certain first.
    ASSERT_EQ(first->mPasses.GetSize(), 2);
    // The second pass is examined because its values depend on the index: the last program byte
    // must be 1 and the flags 0x5 + 1 = 0x6. Values from the first pass, or a misplaced start,
    // would differ.
    const Z6EffectBinaryDataCg::Pass& pass = first->mPasses[1];
    EXPECT_EQ(pass.mVertexProgram.GetSize(), 5);
    EXPECT_EQ(static_cast<const uint8_t*>(pass.mVertexProgram.GetData())[4], 1);
    EXPECT_EQ(pass.mFragmentProgram.GetSize(), 0);
    EXPECT_EQ(pass.mVertexDecl.mStreamFlags, 0x6u);
    ASSERT_EQ(pass.mVertexParameters.GetSize(), 2);
    EXPECT_EQ(pass.mVertexParameters[1].mParameter, 3);
    EXPECT_EQ(pass.mVertexParameters[1].mLocation, 4);
    ASSERT_EQ(pass.mFragmentParameters.GetSize(), 1);
    EXPECT_EQ(pass.mFragmentParameters[0].mLocation, 2);
    EXPECT_EQ(pass.mStateBlock.mData[1], 0x1234u);
    EXPECT_EQ(pass.mParameters.Word(0), 0x9u);
    ASSERT_EQ(pass.mFragmentOffsets.GetSize(), 2);
    EXPECT_EQ(pass.mFragmentOffsets[1], 8u);
    EXPECT_EQ(pass.mNeededInterface, 0x5u);
    ASSERT_EQ(first->mSamplerState.GetSize(), 1);
    EXPECT_EQ(first->mSamplerState[0].mStateBlock.mData, 0x11u);
    EXPECT_EQ(first->mSamplerState[0].mStateMask.mData, 0xFFu);
    EXPECT_EQ(first->mParameters.Word(3), 0x80u);

    // The list keeps file order, so the item after the first is the one stored as
    // Z6EffectBinaryDataCg. It must cast to that class but not to the bytecode class derived from
    // it.
    Z6EffectBinaryData* second = LinkedList<Z6EffectBinaryData, 0>::Next(first);
    EXPECT_NE(dynamic_cast<Z6EffectBinaryDataCg*>(second), nullptr);
    EXPECT_EQ(dynamic_cast<Z6EffectBinaryDataHlsl_D3D*>(second), nullptr);

    // Written back by the engine: the same bytes but for the writer's state hash.
    MetaStreamMemory out;
    ASSERT_TRUE(binary.Serialize(out));
    // Writing puts the engine's hash in the file and also in the binary's mStateCrc, replacing
    // 0xDEADBEEF. Giving the writer the same value makes the rest of the two files comparable byte
    // for byte.
    writer.mStateCrc = ComputeEffectStateHash();
    EXPECT_EQ(out.GetBytes(), writer.Bytes());
    EXPECT_EQ(binary.mStateCrc, ComputeEffectStateHash());
}

TEST_F(Z6EffectBinaryTest, UnknownVariantClassIsSkipped)
{
    Z6fxbTestWriter writer;
    writer.mEffectType = eEffect_FX_Glow;
    // The class that gets renamed sits in the middle. Finding the third variant intact shows that
    // the reader stepped over exactly the body it could not interpret.
    writer.mVariants = {MakeVariant(0x1, 1), MakeVariant(0x2, 1), MakeVariant(0x3, 1)};
    writer.mVariants[1].mClass = "Z6EffectBinaryDataSomethingElse";

    Z6EffectBinary binary;
    ASSERT_TRUE(Read(binary, writer.Bytes()));
    ASSERT_EQ(binary.GetVariants().GetCount(), 2);
    EXPECT_EQ(binary.GetVariants().GetHead()->mVariance, 0x1u);
    EXPECT_EQ(binary.GetVariants().GetTail()->mVariance, 0x3u);
    EXPECT_EQ(mCapture.Text().find("In Effect FX_Glow, Unrecognized Z6EffectData ''\n") != std::string::npos, true)
        << mCapture.Text();
}

TEST_F(Z6EffectBinaryTest, NoVariants)
{
    Z6fxbTestWriter writer;
    Z6EffectBinary binary;
    ASSERT_TRUE(Read(binary, writer.Bytes()));
    EXPECT_TRUE(binary.GetVariants().IsEmpty());
    // A file without variants is valid, so this null comes from the missing key and not from a
    // failed read. Callers have to expect it.
    EXPECT_EQ(binary.GetEffect(0), nullptr);
    EXPECT_EQ(binary.GetEffect(0x10000), nullptr);
}

TEST_F(Z6EffectBinaryTest, TruncatedFilesFailWithoutReadingPastTheEnd)
{
    Z6fxbTestWriter writer;
    // Two variants, one of them with two passes, let the cuts fall inside a pass, between passes
    // and between variants.
    writer.mVariants = {MakeVariant(0x1, 2), MakeVariant(0x2, 1)};
    const std::vector<uint8_t> bytes = writer.Bytes();
    for (size_t size = 0; size < bytes.size(); ++size) {
        Z6EffectBinary binary;
        // The prefix is copied into a vector of its own, so a read past the cut would leave the
        // buffer and not quietly find the rest of the file. No prefix may count as complete, not
        // even one that ends between two variants.
        EXPECT_FALSE(Read(binary, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)))) << size;
    }
}
