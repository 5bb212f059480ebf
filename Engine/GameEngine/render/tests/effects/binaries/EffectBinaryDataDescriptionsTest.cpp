/*
 * Checks that the reflected descriptions of the compiled effect variants and the variants' own
 * Serialize methods agree byte for byte. Fill gives a variant distinctive values, which are
 * written once by hand and once through the description, then read back by the description and
 * written by hand again. Other tests compare the descriptions' member lists, fingerprints, stored
 * layouts and New/Delete behaviour with literal expectations. The data passes through in-memory
 * streams that add no header, so the expected bytes can be spelled out directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/checksum/CRC32.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/tests/MemberNames.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"

// The descriptions of the compiled effect variants and their records.
namespace effect_data_descriptions {
namespace {

using Cg = Z6EffectBinaryDataCg;
using Bytes = std::vector<uint8_t>;

class EffectBinaryDataDescriptionsTest : public ::testing::Test {
protected:
    // Runs before each test body, so the same registration is repeated within one process whenever
    // several tests run together.
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eRender>(); }
};

// Writes the object member by member as the type describes it. The pointer is untyped, so the type
// must describe the class of the object it points to; nothing here checks that. A failure is
// recorded without stopping, and whatever bytes were written are still returned.
Bytes WriteThroughDescription(void* object, MetaClassDescription* type)
{
    MetaStreamMemory stream;
    EXPECT_EQ(PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream),
              eMetaOp_Succeed);
    EXPECT_FALSE(stream.HasFailed());
    return stream.GetBytes();
}

// The parameter is the base class, so a variant's passes and sampler states reach the stream only
// if Serialize dispatches to the object's own class.
Bytes WriteByHand(Z6EffectBinaryData& variant)
{
    MetaStreamMemory stream;
    EXPECT_TRUE(variant.Serialize(stream));
    return stream.GetBytes();
}

// Every member away from its default, two passes of different shapes.
template <class Variant>
void Fill(Variant& variant)
{
    // Platform 5 differs from the 2 that a new bytecode variant starts with. The variance sets the
    // top bit and the two lowest, so a byte lost at either end changes the output.
    variant.mPlatform = 5;
    variant.mVariance = 0x80000003u;
    for (int i = 0; i < 2; ++i) {
        Cg::Pass* pass = variant.mPasses.AddDefault();
        // The last byte is the pass index, so the two programs differ and exchanged passes would
        // show up in a comparison.
        const uint8_t program[] = {0x00, 0x02, 0xFE, 0xFF, uint8_t(i)};
        pass->mVertexProgram.SetData(int32_t(sizeof(program)), program);
        // The second pass keeps an empty fragment program, so both a filled buffer and a bare zero
        // count are written.
        if (i == 0)
            pass->mFragmentProgram.SetData(3, "abc");
        pass->mVertexDecl.mStreamFlags = 0x15u + uint32_t(i);
        pass->mVertexParameters.Add({0, 0});
        pass->mVertexParameters.Add({3, 4 + i});
        pass->mFragmentParameters.Add({107, 2});
        pass->mFragmentParameterOffsets.Add({9, 1, 2, i});
        // Block and mask are changed in different words and with different values, so exchanging
        // the two would change the bytes.
        pass->mStateBlock.mData[1] = 0x1234u;
        pass->mStateMask.mData[2] = 0xFFu;
        pass->mParameters.Add(33 + i);
        pass->mFragmentOffsets.Add(7);
        // Pass 0 ends up with the offsets 7 and 8, pass 1 with 7 and 9. The read-back check looks
        // for that 9 at index 1 of pass 1.
        pass->mFragmentOffsets.Add(8 + unsigned(i));
        pass->mNeededInterface = 0x5u;
    }
    // Block and mask both enter as the default block; the next line replaces the mask, so the pair
    // is not just two copies of the default.
    variant.mSamplerState.Add({107, Z6SamplerStateBlock::GetDefaultBlock(), Z6SamplerStateBlock::GetDefaultBlock()});
    variant.mSamplerState[0].mStateMask.mData = 0xFFu;
    variant.mParameters.Add(100);
}

// Variant must be default-constructible and have the members that Fill sets; the name only labels
// failures. An ASSERT here leaves this function and not the calling test, so the variants that
// follow are still checked.
template <class Variant>
void ExpectTheDescriptionWritesAndReadsTheSameBytes(const char* name)
{
    Variant variant;
    Fill(variant);
    MetaClassDescription* type = variant.GetMetaClassDescription();
    // The lookup through the object must give the description of Variant itself and not that of a
    // base class, because the write and the read below both use it.
    ASSERT_EQ(type, GetMetaClassDescription<Variant>()) << name;
    const Bytes byHand = WriteByHand(variant);
    EXPECT_EQ(WriteThroughDescription(&variant, type), byHand) << name;

    // The description reads what the variant wrote, back to the same bytes.
    Variant read;
    MetaStreamMemory stream(byHand.data(), byHand.size());
    // The bytes are the bare variant with no version header in front, so the stream is told that
    // its versions are current before the description reads from it.
    stream.mFlags |= MetaStream::eMetaStream_VersionsCurrent;
    EXPECT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream),
              eMetaOp_Succeed)
        << name;
    EXPECT_FALSE(stream.HasFailed()) << name;
    // A reader that stopped early could still report success, so the whole input must have been
    // used up.
    EXPECT_EQ(stream.GetRemaining(), 0u) << name;
    // This has to be an ASSERT, because the next line indexes pass 1 and the offset after its
    // first.
    ASSERT_EQ(read.mPasses.GetSize(), 2) << name;
    EXPECT_EQ(read.mPasses[1].mFragmentOffsets[1], 9u) << name;
    EXPECT_EQ(WriteByHand(read), byHand) << name;
}

// A fingerprint made of the given member names and the members' own
// fingerprints, as the reflection makes it.
uint32_t FingerprintOf(MetaClassDescription* type, const std::vector<std::string>& names)
{
    const SerializedVersionInfo* info = MetaClassDescription::GetSerializedVersionInfo(type);
    // The chain starts with this four-byte marker. Both values consist of four equal bytes, so the
    // host's byte order does not affect the result.
    const int32_t marker = info->mbBlocked ? -1 : 0;
    uint32_t crc = CRC32(0, &marker, sizeof(marker));
    // A differing count is recorded as a failure, and the loop then stops at the shorter list so
    // that neither is indexed past its end.
    EXPECT_EQ(info->mMembers.size(), names.size());
    for (size_t i = 0; i < names.size() && i < info->mMembers.size(); ++i) {
        // The name goes in without its terminator, followed by the member's own fingerprint, so
        // both a new name and a changed member type alter the result.
        crc = CRC32(crc, names[i].data(), names[i].size());
        const uint32_t member = info->mMembers[i].mVersionCrc;
        // The fingerprint is hashed low byte first whatever the host order: 0x11223344 goes in as
        // 44 33 22 11.
        const uint8_t bytes[4] = {uint8_t(member), uint8_t(member >> 8), uint8_t(member >> 16), uint8_t(member >> 24)};
        crc = CRC32(crc, bytes, sizeof(bytes));
    }
    return crc;
}

} // namespace

// Names, members in order, base-class members flagged and the types of the
// members the stored form depends on.
TEST_F(EffectBinaryDataDescriptionsTest, TheDescriptionsListTheirMembersInStoredOrder)
{
    // One expected description. For a derived class, firstMemberType is the base class, because
    // the base is listed as the first member.
    struct Case {
        MetaClassDescription* type;
        const char* name;
        std::vector<std::string> members;
        const char* firstMemberType;
    };
    // A base class appears as a member with the prefix Baseclass_. The bytecode and GLSL kinds
    // list nothing else, which means they store no members beyond those of Z6EffectBinaryDataCg.
    const Case cases[] = {
        {GetMetaClassDescription<Z6EffectBinaryData>(), "Z6EffectBinaryData", {"mPlatform", "mVariance"}, "int"},
        {GetMetaClassDescription<Cg>(),
         "Z6EffectBinaryDataCg",
         {"Baseclass_Z6EffectBinaryData", "mPasses", "mSamplerState", "mParameters"},
         "Z6EffectBinaryData"},
        {GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>(),
         "Z6EffectBinaryDataHlsl_D3D",
         {"Baseclass_Z6EffectBinaryDataCg"},
         "Z6EffectBinaryDataCg"},
        {GetMetaClassDescription<Z6EffectBinaryDataGlsl>(),
         "Z6EffectBinaryDataGlsl",
         {"Baseclass_Z6EffectBinaryDataCg"},
         "Z6EffectBinaryDataCg"},
        {GetMetaClassDescription<Cg::Pass>(),
         "Z6EffectBinaryDataCg::Pass",
         {"mVertexProgram", "mFragmentProgram", "mVertexDecl", "mVertexParameters", "mFragmentParameters",
          "mFragmentParameterOffsets", "mStateBlock", "mStateMask", "mParameters", "mFragmentOffsets",
          "mNeededInterface"},
         "BinaryBuffer"},
        {GetMetaClassDescription<Cg::ParameterLocation>(),
         "Z6EffectBinaryDataCg::ParameterLocation",
         {"mParameter", "mLocation"},
         "int"},
        {GetMetaClassDescription<Cg::ParameterOffsets>(),
         "Z6EffectBinaryDataCg::ParameterOffsets",
         {"mParameter", "mArrayIndex", "mOffsetCount", "mFirstOffset"},
         "int"},
        {GetMetaClassDescription<Cg::SamplerState>(),
         "Z6EffectBinaryDataCg::SamplerState",
         {"mParameter", "mStateBlock", "mStateMask"},
         "int"},
        {GetMetaClassDescription<Z6RenderStateBlock>(), "Z6RenderStateBlock", {"mData"}, "SArray<unsigned long,3>"},
        {GetMetaClassDescription<Z6SamplerStateBlock>(), "Z6SamplerStateBlock", {"mData"}, "unsigned long"},
        {GetMetaClassDescription<Z6EffectParameters>(),
         "Z6EffectParameters",
         {"mParameters"},
         "SArray<unsigned long,8>"},
        {GetMetaClassDescription<Z6VertexDeclaration>(), "Z6VertexDeclaration", {"mStreamFlags"}, "unsigned int"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.type->mTypeName, c.name);
        EXPECT_EQ(MemberNames(c.type), c.members) << c.name;
        MetaMemberDescription* first = c.type->mFirstMember;
        // The lines below follow this pointer, so a description without members ends the test
        // here.
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_STREQ(first->GetMemberTypeDescription()->mTypeName, c.firstMemberType) << c.name;
        // rfind with position 0 can match only at the start of the name, so this is true for
        // "Baseclass_Z6EffectBinaryDataCg" and false for "mPlatform". The flag must agree in both
        // directions.
        const bool base = c.members[0].rfind("Baseclass_", 0) == 0;
        EXPECT_EQ((first->mFlags & eMetaMember_BaseClass) != 0, base) << c.name;
        // Looking the class up by its name must lead to the same description object and not to an
        // equal copy.
        EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(c.name)), c.type) << c.name;
    }
    // The table covers first members only, so the type of mVariance, the second one, is checked
    // separately through mNext.
    EXPECT_STREQ(
        GetMetaClassDescription<Z6EffectBinaryData>()->mFirstMember->mNext->GetMemberTypeDescription()->mTypeName,
        "unsigned long");
}

// The fingerprints come from the names above: renaming any member gives
// another, so stored files with the old name fail their version check.
TEST_F(EffectBinaryDataDescriptionsTest, RenamingAMemberChangesTheFingerprint)
{
    MetaClassDescription* pass = GetMetaClassDescription<Cg::Pass>();
    std::vector<std::string> names = MemberNames(pass);
    const uint32_t fingerprint = MetaClassDescription::GetSerializedVersionInfo(pass)->mVersionCrc;
    // The unchanged names must first reproduce the engine's value. Without this, the inequalities
    // below would also hold for a FingerprintOf that computes something else entirely.
    EXPECT_EQ(FingerprintOf(pass, names), fingerprint);
    for (size_t i = 0; i < names.size(); ++i) {
        // Starting from a fresh copy changes one name at a time, so each member is shown to count
        // by itself.
        std::vector<std::string> renamed = names;
        renamed[i] += "s";
        EXPECT_NE(FingerprintOf(pass, renamed), fingerprint) << names[i];
    }
    MetaClassDescription* cg = GetMetaClassDescription<Cg>();
    std::vector<std::string> cgNames = MemberNames(cg);
    // Index 2 is mSamplerState, after the base-class entry and mPasses.
    cgNames[2] = "mSamplerStates";
    EXPECT_NE(FingerprintOf(cg, cgNames), MetaClassDescription::GetSerializedVersionInfo(cg)->mVersionCrc);
}

// The stored variants are the member-wise form of their descriptions: what
// each kind writes by hand is what its description writes, and reads back.
TEST_F(EffectBinaryDataDescriptionsTest, EachVariantWritesWhatItsDescriptionWrites)
{
    ExpectTheDescriptionWritesAndReadsTheSameBytes<Z6EffectBinaryDataHlsl_D3D>("Z6EffectBinaryDataHlsl_D3D");
    ExpectTheDescriptionWritesAndReadsTheSameBytes<Z6EffectBinaryDataGlsl>("Z6EffectBinaryDataGlsl");
    // Cg can be tested here although its description makes no object, because the helper creates
    // its variants on the stack and does not call New.
    ExpectTheDescriptionWritesAndReadsTheSameBytes<Cg>("Z6EffectBinaryDataCg");
}

// An empty buffer is a zero count; fixed arrays of unsigned longs are their
// words alone, four bytes each, without a count.
TEST_F(EffectBinaryDataDescriptionsTest, BuffersAndFixedWordArraysAreLaidOutAsStored)
{
    BinaryBuffer empty;
    EXPECT_EQ(WriteThroughDescription(&empty, GetMetaClassDescription<BinaryBuffer>()), (Bytes{0, 0, 0, 0}));
    BinaryBuffer filled;
    filled.SetData(2, "xy");
    // The count takes four bytes, low byte first, and the two data bytes follow without padding.
    EXPECT_EQ(WriteThroughDescription(&filled, GetMetaClassDescription<BinaryBuffer>()), (Bytes{2, 0, 0, 0, 'x', 'y'}));

    // Element 1 is left unassigned, so the four zero bytes expected in the middle also check that
    // a new array starts zeroed. 0x01020304 is stored low byte first as 4, 3, 2, 1.
    SArray<ULong32, 3> three;
    three.mData[0] = 1;
    three.mData[2] = 0x01020304u;
    EXPECT_EQ(WriteThroughDescription(&three, GetMetaClassDescription<SArray<ULong32, 3>>()),
              (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1}));
    SArray<ULong32, 8> eight;
    // Eight words of four bytes make 32; a leading count would make 36.
    EXPECT_EQ(WriteThroughDescription(&eight, GetMetaClassDescription<SArray<ULong32, 8>>()), Bytes(32, 0));
}

// What the descriptions make: no object of the two base kinds, the bytecode
// kind on platform 2, default render and sampler blocks; a base pointer
// leads to the object's own class.
TEST_F(EffectBinaryDataDescriptionsTest, LifecyclesMakeTheDefaultsAndFindTheObjectsOwnClass)
{
    EXPECT_EQ(GetMetaClassDescription<Z6EffectBinaryData>()->New(), nullptr);
    EXPECT_EQ(GetMetaClassDescription<Cg>()->New(), nullptr);

    MetaClassDescription* hlsl = GetMetaClassDescription<Z6EffectBinaryDataHlsl_D3D>();
    auto* made = static_cast<Z6EffectBinaryDataHlsl_D3D*>(hlsl->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mPlatform, 2);
    // Converting to the base pointer before void* matters: a void* has no type from which an
    // address could be adjusted. The call then updates both variables in place, from the base
    // address and base description to those of the real class.
    void* object = static_cast<Z6EffectBinaryData*>(made);
    MetaClassDescription* dynamic = GetMetaClassDescription<Z6EffectBinaryData>();
    dynamic->GetDynamicClassDescription(&object, &dynamic);
    EXPECT_EQ(dynamic, hlsl);
    EXPECT_EQ(object, static_cast<void*>(made));
    // What New returned goes back to Delete of the same description, as the pointer itself does
    // not say which class to destroy.
    hlsl->Delete(made);

    MetaClassDescription* blocks = GetMetaClassDescription<Z6RenderStateBlock>();
    auto* block = static_cast<Z6RenderStateBlock*>(blocks->New());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*block, Z6RenderStateBlock::MakeDefault());
    blocks->Delete(block);

    MetaClassDescription* samplers = GetMetaClassDescription<Cg::SamplerState>();
    auto* sampler = static_cast<Cg::SamplerState*>(samplers->New());
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->mParameter, 0);
    EXPECT_EQ(sampler->mStateBlock, Z6SamplerStateBlock::GetDefaultBlock());
    EXPECT_EQ(sampler->mStateMask, Z6SamplerStateBlock::GetDefaultBlock());
    samplers->Delete(sampler);

    // A fresh pass stores the default render-state block as both blocks.
    Cg::Pass pass;
    const Bytes written = WriteThroughDescription(&pass, GetMetaClassDescription<Cg::Pass>());
    const Z6RenderStateBlock defaults = Z6RenderStateBlock::MakeDefault();
    // Three words of four bytes each. They are copied in host order while the stream writes low
    // byte first, so the search below expects a little-endian host.
    Bytes words(12);
    std::memcpy(words.data(), defaults.mData, 12);
    size_t found = 0;
    // Slides over the output one byte at a time, so it needs no knowledge of where the blocks lie.
    // Adding 12 to the position, and not subtracting it from the size, keeps the unsigned
    // comparison correct for an output shorter than 12 bytes.
    for (size_t at = 0; at + 12 <= written.size(); ++at)
        if (std::equal(words.begin(), words.end(), written.begin() + long(at)))
            ++found;
    EXPECT_EQ(found, 2u);
}

} // namespace effect_data_descriptions
