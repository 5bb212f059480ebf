#include "PropertySetTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/checksum/CRC32.h"
#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/SerializedVersionInfo.h"
#include "support/TempDir.h"
#include "support/WriteFaults.h"

using prop_test::Bytes;
using prop_test::PropertySetTest;
using velmora_test::FolderNames;
using velmora_test::TempDir;

namespace {

using Names = std::vector<std::string>;

const Symbol kVolume("volume"), kName("name");

class PropertySetWriteTest : public PropertySetTest {
protected:
    // A set of two keys written to "prefs.prop"; answers the file's bytes.
    std::string WriteGoodFile()
    {
        PropertySet& set = NewSet();
        set.SetKeyValue(kVolume, 0.5f, true);
        set.SetKeyValue(kName, String("Ada"), true);
        EXPECT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("prefs.prop"), &set, GetMetaClassDescription<PropertySet>()));
        return TempDir::ReadFile(mDir / "prefs.prop");
    }

    PropertySet* Load(const char* name)
    {
        Handle<PropertySet> handle{String(name)};
        return handle.GetObject();
    }
};

TEST_F(PropertySetWriteTest, FlagsWrittenDescribeWhatIsWritten)
{
    // A set read from a file that carried the extra set keeps 0x400 in memory;
    // writing it back must not claim a set that is not written.
    PropertySet& source = NewSet();
    source.SetKeyValue(kVolume, 0.25f, true);
    WriteRawFile("extra.prop", WithExtraSet(Payload(source)));
    PropertySet* loaded = Load("extra.prop");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->mPropertyFlags.Test(PropertySet::eEmbeddedSet));
    loaded->SetKeyValue(kName, String("Bo"), true);
    WriteFile("extra.prop", *loaded);
    EXPECT_FALSE(loaded->mPropertyFlags.Test(PropertySet::eEmbeddedSet));
    mpCache->FlushCache();

    PropertySet& back = NewSet();
    MetaStream stream;
    ASSERT_TRUE(mFileSys.SetCurrentDirectory(mpDirectory));
    ASSERT_TRUE(stream.Open(String("extra.prop"), MetaStream::eMetaStream_Read));
    EXPECT_EQ(PerformMetaOperation(&back, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &stream),
              eMetaOp_Succeed);
    EXPECT_FALSE(back.mPropertyFlags.Test(PropertySet::eEmbeddedSet));
    String name;
    EXPECT_TRUE(back.GetKeyValue(kName, name, false));
    EXPECT_EQ(name, String("Bo"));
}

// A colour value is four bare floats and its header entry the fingerprint of
// that layout; a file whose entry says colours are framed is refused whole.
TEST_F(PropertySetWriteTest, ColourKeysReadOnlyInTheirUnframedForm)
{
    const Symbol kTint("tint");
    PropertySet& set = NewSet();
    set.SetKeyValue(kTint, Color(0.25f, 0.5f, 0.75f, 1.0f), true);
    const Bytes payload = Payload(set);
    // Right after the key's Symbol (its 64 bits and an empty debug name), with
    // no size block in between.
    const uint64_t tintSymbol = kTint.mCrc64;
    const auto* symbolBytes = reinterpret_cast<const uint8_t*>(&tintSymbol);
    const auto at = std::search(payload.begin(), payload.end(), symbolBytes, symbolBytes + 8);
    ASSERT_EQ(payload.end() - at, 8 + 4 + 16);
    const float floats[] = {0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(std::memcmp(&*(at + 12), floats, sizeof(floats)), 0);

    WriteFile("tint.prop", set);
    PropertySet* loaded = Load("tint.prop");
    ASSERT_NE(loaded, nullptr);
    Color tint;
    EXPECT_TRUE(loaded->GetKeyValue(kTint, tint, false));
    EXPECT_EQ(tint, Color(0.25f, 0.5f, 0.75f, 1.0f));

    // The same payload under the fingerprint of framed colours.
    SerializedVersionInfo framed = *MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Color>());
    std::string marked("\xFF\xFF\xFF\xFF", 4);
    for (const char* member : {"r", "g", "b", "a"})
        marked += std::string(member) + std::string("\x1C\xDF\x44\x21", 4);
    framed.mVersionCrc = CRC32(0, marked.data(), marked.size());
    ASSERT_NE(framed.mVersionCrc,
              MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Color>())->mVersionCrc);
    {
        // The first entry of a type is the one the header keeps.
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile("framed.prop"), MetaStream::eMetaStream_Write, 0));
        stream.AddVersionInfo(&framed);
        PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &stream);
        ASSERT_TRUE(stream.Close());
    }
    mCapture.Clear();
    EXPECT_EQ(Load("framed.prop"), nullptr);
    const std::string text = mCapture.Text();
    EXPECT_NE(text.find("Need to remap "), std::string::npos) << text;
}

TEST_F(PropertySetWriteTest, EveryFailingStepKeepsTheOldFile)
{
    const std::string good = WriteGoodFile();
    for (const auto& fault : velmora_test::AllWriteFaults(int64_t(good.size()) - 8)) {
        SCOPED_TRACE(fault.name);
        // Other values, the same size: the part-way faults land in the last bytes.
        PropertySet& set = NewSet();
        set.SetKeyValue(kVolume, 1.0f, true);
        set.SetKeyValue(kName, String("Bob"), true);
        mCapture.Clear();
        bool written = true;
        {
            velmora_test::ScopedWriteFault armed(fault);
            written =
                MetaStream::WriteObjectFile(FolderFile("prefs.prop"), &set, GetMetaClassDescription<PropertySet>());
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(CountLines("MetaStream::Close: Unable to write \"prefs.prop\".") +
                      CountLines("MetaStream::Close: Unable to open for writing \"prefs.prop\"."),
                  1)
            << mCapture.Text();
        EXPECT_TRUE(TempDir::ReadFile(mDir / "prefs.prop") == good);
        EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
    }
}

TEST_F(PropertySetWriteTest, WhatDoesNotReadBackNeverReplacesTheFile)
{
    const std::string good = WriteGoodFile();
    // The disk hands back other bytes: the stream's own comparison refuses them.
    PropertySet& set = NewSet();
    set.SetKeyValue(kVolume, 1.0f, true);
    mCapture.Clear();
    PosixFaults::Arm(PosixFaults::eReadBack);
    EXPECT_FALSE(MetaStream::WriteObjectFile(FolderFile("prefs.prop"), &set, GetMetaClassDescription<PropertySet>()));
    PosixFaults::Reset();
    EXPECT_EQ(CountLines("MetaStream::Close: \"prefs.prop\" did not read back as written; the old file is kept."), 1)
        << mCapture.Text();
    EXPECT_TRUE(TempDir::ReadFile(mDir / "prefs.prop") == good);

    // Bytes that decode as written but that the type's reader refuses: a set
    // claiming the extra set it does not carry (as every write made before 0x400
    // was cleared on write).
    MetaStream stream;
    ASSERT_TRUE(stream.Open(FolderFile("prefs.prop"), MetaStream::eMetaStream_Write, 0));
    stream.SetReadBackType(GetMetaClassDescription<PropertySet>());
    stream.AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<PropertySet>()));
    Bytes claiming = Payload(set);
    claiming[5] |= 0x04; // 0x400 in the stored flags
    stream.WriteData(claiming.data(), int(claiming.size()));
    EXPECT_FALSE(stream.Close());
    EXPECT_TRUE(TempDir::ReadFile(mDir / "prefs.prop") == good);
    EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
}

TEST_F(PropertySetWriteTest, SetsThatDoNotSerializeLeaveTheirFile)
{
    const std::string good = WriteGoodFile();
    PropertySet& refused = NewSet();
    refused.mPropertyFlags.Set(PropertySet::eNoSerialize);
    EXPECT_FALSE(
        MetaStream::WriteObjectFile(FolderFile("prefs.prop"), &refused, GetMetaClassDescription<PropertySet>()));
    // A set that stopped at a value type nobody knows is not written over its file.
    PropertySet& typed = NewSet();
    typed.SetKeyValue(kVolume, 3, true);
    Bytes unknown = Payload(typed);
    const uint64_t intSymbol = GetMetaClassDescription<int>()->GetTypeSymbol().mCrc64;
    const uint64_t noSuchType = 0x1122334455667788ull;
    const auto at = std::search(unknown.begin(), unknown.end(), reinterpret_cast<const uint8_t*>(&intSymbol),
                                reinterpret_cast<const uint8_t*>(&intSymbol) + 8);
    ASSERT_NE(at, unknown.end());
    std::memcpy(&*at, &noSuchType, 8);
    PropertySet& incomplete = NewSet();
    EXPECT_EQ(ReadPayload(incomplete, unknown), eMetaOp_Fail);
    ASSERT_TRUE(incomplete.IsIncomplete());
    EXPECT_FALSE(
        MetaStream::WriteObjectFile(FolderFile("prefs.prop"), &incomplete, GetMetaClassDescription<PropertySet>()));
    EXPECT_TRUE(TempDir::ReadFile(mDir / "prefs.prop") == good);
    EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
}

// Seeds of the property-set fuzz target: payloads alone and whole files.
TEST_F(PropertySetWriteTest, DumpFuzzSeedsWhenAsked)
{
    const char* folder = std::getenv("VELMORA_DUMP_FIXTURES");
    if (!folder)
        GTEST_SKIP();
    auto dump = [&](const std::string& name, const std::string& bytes) {
        FILE* out = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    PropertySet& set = NewSet();
    set.SetKeyValue(kVolume, 0.5f, true);
    set.SetKeyValue(kName, String("Ada"), true);
    set.SetKeyValue(Symbol("count"), 3, true);
    set.SetKeyValue(Symbol("on"), true, true);
    set.mParentList.PushBack(Handle<PropertySet>(String("base.prop")));
    PropertySet& inner = NewSet();
    inner.SetKeyValue(Symbol("deep"), 7, true);
    PropertySet& nested = NewSet();
    nested.SetKeyValue(Symbol("inner"), inner, true);
    dump("keys.payload", text(Payload(set)));
    dump("nested.payload", text(Payload(nested)));
    dump("extra.payload", text(WithExtraSet(Payload(set))));
    dump("empty.payload", text(Payload(NewSet())));
    WriteFile("keys.prop", set);
    dump("keys.prop", TempDir::ReadFile(mDir / "keys.prop"));
    WriteRawFile("extra.prop", WithExtraSet(Payload(nested)));
    dump("extra.prop", TempDir::ReadFile(mDir / "extra.prop"));
}

} // namespace
