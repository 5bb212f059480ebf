// What the type registration builds for the sound handle, and the handle
// readers of the script functions that start sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/singles/SingleValue.h"
#include "lauxlib.h"
#include "lua.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/MetaOperationId.h"
#include "script/values/HandleFromLuaArg.h"

namespace sound_test {
namespace {

// Checks the sound handle from two sides: the type descriptions registered for it, its animation
// value wrappers and the sound types, and the function that reads a handle from a script argument.
// The first test looks types up by name and by file extension and asks for their operations. The
// second writes files to the mounted folder, passes names through a Lua stack and compares the
// handle's name with the file its data came from.
TEST_F(SoundDataTest, TheHandleIsMixedKeyedAndComputedLikeOtherResourceHandles)
{
    struct Case {
        const char* typeName;
        std::vector<int> operations;
    };
    const Case cases[] = {
        {"Handle<SoundData>", {eMetaOpCreateAnimationMixer, eMetaOpCreateComputedValue}},
        {"KeyframedValue<Handle<SoundData>>", {eMetaOpSerialize}},
        {"CompressedKeys<Handle<SoundData>>", {}},
        {"SingleValue<Handle<SoundData>>", {eMetaOpSerialize}},
        {"DCArray<KeyframedValue<Handle<SoundData>>::Sample>", {eMetaOpSerialize, eMetaOpObjectState}},
        {"SoundData",
         {eMetaOpLoad, eMetaOpExistsResource, eMetaOpGetLength, eMetaOpSetHandleObjectInfo, eMetaOpPlayOnAgent}},
        {"Sound", {}},
    };
    // A case with an empty operation list still counts, as its type must at least be found by
    // name.
    for (const Case& c : cases) {
        MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(c.typeName));
        ASSERT_NE(type, nullptr) << c.typeName;
        for (int op : c.operations)
            EXPECT_NE(type->GetOperation(op), nullptr) << c.typeName << ", operation " << op;
    }
    // Each of these endings must lead to the same description, since a sound file of any of them
    // loads as the one resource type.
    for (const char* extension : {"wav", "ogg", "mp3", "aif", "vox", "aud", "mid"})
        EXPECT_EQ(MetaClassDescription::FindByExtension(extension), GetMetaClassDescription<SoundData>()) << extension;
}

// The sound starters force an extension onto a script's name; the name
// search then finds the file.
TEST_F(SoundDataTest, AScriptNameReadsAsTheSoundOfThatName)
{
    // Only door.aud exists, so the handle is named door.wav from the forced extension while its
    // data are named after the file found.
    WriteBytes("door.aud", {1});
    WriteBytes("bell.wav", {1});
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "door");     // 1
    lua_pushstring(L, "bell.ogg"); // 2
    lua_newtable(L);               // 3
    const Handle<SoundData> door = GetHandleFromLuaArg<SoundData>(L, 1, "wav");
    EXPECT_EQ(std::string(door.GetObjectName().c_str()), "door.wav");
    ASSERT_NE(door.GetObject(), nullptr);
    EXPECT_EQ(std::string(door.GetObject()->mName.c_str()), "door.aud");
    const Handle<SoundData> bell = GetHandleFromLuaArg<SoundData>(L, 2, "wav");
    ASSERT_NE(bell.GetObject(), nullptr);
    EXPECT_EQ(std::string(bell.GetObject()->mName.c_str()), "bell.wav");
    // A table is no name, so the result is an empty handle rather than an error.
    EXPECT_EQ(GetHandleFromLuaArg<SoundData>(L, 3, "wav").GetHandleObjectInfo(), nullptr);
    // Reading must leave the caller's three arguments as they were, with nothing pushed or popped.
    EXPECT_EQ(lua_gettop(L), 3);
    lua_close(L);
}

} // namespace
} // namespace sound_test
