/*
 * Checks the stored form of an InputMapper from both sides: the bytes a mapper serializes to, and
 * what the resource cache makes of files holding them. TwoMappings supplies the sample, Layout
 * builds its expected payload by hand, and WriteFile stores a mapper in the folder where handles
 * then look it up by name. The failure cases damage the bytes of a good file and judge the result
 * by the handle and the captured console lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/input/InputMapper.h"
#include "media/tests/input/MappingTestSupport.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "resource/Handle.h"
#include "resource/tests/MountedCacheTest.h"
#include "support/ByteWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using input_test::Mapping;
using velmora_test::ByteWriter;

class InputMapperFileTest : public MountedCacheTest<EngineLibrary::eMedia> {
protected:
    // The two mappings differ in every member; above all one override is -1 and the other 0, so a
    // load that takes 0 for unset shows up.
    static InputMapper TwoMappings()
    {
        InputMapper mapper;
        mapper.mName = "stored.imap";
        mapper.mMappedEvents.Add(Mapping(0x300, 0, "On<AGENT>Click", -1));
        mapper.mMappedEvents.Add(Mapping(27, 1, "OnEscape", 0));
        return mapper;
    }

    void WriteFile(const std::string& name, InputMapper& mapper)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &mapper, GetMetaClassDescription<InputMapper>()));
    }

    static Bytes Layout(const InputMapper& mapper)
    {
        // Each string and the mapping array sit in a Begin/End block of their own, while the
        // integers stand bare. mScriptFunctionRef is not part of the payload.
        ByteWriter w;
        w.Begin().Str(mapper.mName.c_str()).End();
        w.Begin().U32(uint32_t(mapper.mMappedEvents.GetSize()));
        for (const InputMapper::EventMapping& m : mapper.mMappedEvents)
            w.I32(m.mInputCode)
                .I32(m.mEvent)
                .Begin()
                .Str(m.mScriptFunction.c_str())
                .End()
                .I32(m.mControllerIndexOverride);
        w.End();
        return w.Get();
    }

    // Whether the console said that the named file failed to load.
    bool SaidFailed(const char* name) const
    {
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.channel == "Cache" && line.text == std::string("Failed to load: ") + name)
                return true;
        return false;
    }
};

TEST_F(InputMapperFileTest, TheFileHoldsTheNameThenEachMappingsFourStoredMembers)
{
    InputMapper mapper = TwoMappings();
    EXPECT_EQ(velmora_test::PayloadOf(mapper), Layout(mapper));
}

TEST_F(InputMapperFileTest, AWrittenMapperLoadsThroughTheCacheWithItsStoredName)
{
    InputMapper written = TwoMappings();
    WriteFile("Keys.imap", written);
    // The case differs from the name written above, so the load also depends on a lookup that
    // ignores case.
    const Handle<InputMapper> handle(String("keys.imap"));
    InputMapper* mapper = handle.GetObject();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->mName, "stored.imap");
    EXPECT_EQ(mapper->mpObjectInfo, handle.GetHandleObjectInfo());
    EXPECT_FALSE(mapper->mbActive);
    ASSERT_EQ(mapper->mMappedEvents.GetSize(), 2);
    const InputMapper::EventMapping& click = mapper->mMappedEvents[0];
    EXPECT_EQ(click.mInputCode, 0x300);
    EXPECT_EQ(click.mEvent, 0);
    EXPECT_EQ(click.mScriptFunction, "On<AGENT>Click");
    EXPECT_EQ(click.mControllerIndexOverride, -1);
    EXPECT_EQ(click.mScriptFunctionRef, 0);
    // A stored override of 0 is not the default and stays.
    EXPECT_EQ(mapper->mMappedEvents[1].mControllerIndexOverride, 0);
    EXPECT_EQ(mapper->mMappedEvents[1].mScriptFunction, "OnEscape");
}

TEST_F(InputMapperFileTest, ANameThatIsNoFileGivesAnEmptyMapperAndAnEmptyFileReadsEmpty)
{
    // No such file exists, yet the handle yields a mapper named after the request. A damaged file,
    // by contrast, yields null.
    const Handle<InputMapper> made(String("made_by_script.imap"));
    InputMapper* mapper = made.GetObject();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->mName, "made_by_script.imap");
    EXPECT_EQ(mapper->mMappedEvents.GetSize(), 0);
    EXPECT_EQ(mapper->mpObjectInfo, made.GetHandleObjectInfo());

    InputMapper empty;
    WriteFile("empty.imap", empty);
    const Handle<InputMapper> stored(String("empty.imap"));
    ASSERT_NE(stored.GetObject(), nullptr);
    EXPECT_EQ(stored->mMappedEvents.GetSize(), 0);
}

TEST_F(InputMapperFileTest, AWrongVersionOrACutFileFailsTheLoad)
{
    InputMapper written = TwoMappings();
    WriteFile("good.imap", written);
    const Bytes good = FileBytes("good.imap");

    // The mapper's layout fingerprint, as the header lists it, changed.
    const uint32_t crc =
        MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<InputMapper>())->mVersionCrc;
    Bytes remapped = good;
    bool found = false;
    // The fingerprint's offset is not assumed, so every byte position is tried up to the first
    // match. Adding 4 to i, not taking it from the unsigned size, cannot wrap.
    for (size_t i = 0; i + 4 <= remapped.size() && !found; ++i)
        if (std::memcmp(&remapped[i], &crc, 4) == 0) {
            remapped[i] ^= 0x5A;
            found = true;
        }
    ASSERT_TRUE(found);
    mDir.WriteFile("remapped.imap", std::string(remapped.begin(), remapped.end()));
    // Cutting the end leaves the header and its fingerprint whole, so this load has to fail on the
    // missing payload.
    mDir.WriteFile("cut.imap", std::string(good.begin(), good.end() - 9));

    for (const char* name : {"remapped.imap", "cut.imap"}) {
        SCOPED_TRACE(name);
        // Cleared for each file, so the console check sees only what this load printed.
        mCapture.Clear();
        const Handle<InputMapper> handle{String(name)};
        EXPECT_EQ(handle.GetObject(), nullptr);
        EXPECT_TRUE(handle.HasLoadFailed());
        EXPECT_TRUE(SaidFailed(name));
    }
}

} // namespace
