/*
 * Checks how the line and database types are described to the meta system, and that these
 * descriptions work for storing, naming and locking. Some tests walk the descriptions directly and
 * compare member names, flags and offsets with a real object. Others write a database to the
 * mounted folder and come back to it by another route: a member-wise read, a name from a Lua
 * stack, or a lock on a line's record. In those tests the writing database sits in an inner scope,
 * so it is gone before the file is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "lua.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleLock.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "script/values/HandleFromLuaArg.h"

namespace localization_test {
namespace {

class ClassicTypeRowsTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void TearDown() override
    {
        // One test selects a game-wide database; it is released here while the cache below it
        // still stands. Where nothing was selected, the call must do no harm.
        ReleaseGameLanguageDatabase();
        MountedCacheTest::TearDown();
    }

    // Sets key and id to the same number; the database looks lines up by key, while a line's name
    // comes from its id. The returned reference lets a caller fill in the remaining members.
    static LanguageResource& AddLine(LanguageDatabase& db, int32_t id, const char* text)
    {
        LanguageResource& line = db.mLanguageResources[id];
        line.SetID(id);
        line.SetText(text);
        return line;
    }
};

TEST_F(ClassicTypeRowsTest, TheLineDescriptionListsItsMembersInStoredOrder)
{
    MetaClassDescription* type = GetMetaClassDescription<LanguageResource>();
    std::vector<std::string> names;
    // The members form a linked list, and its order is the order in which they are stored. A
    // member added or moved in the description changes the file layout and has to show up in the
    // list below.
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    EXPECT_EQ(names, (std::vector<std::string>{"mId", "mPrefix", "mText", "mhAnimation", "mhVoiceData", "mShared",
                                               "mAllowSharing", "mbNoAnim", "mpLipsyncAnimation", "mFlags"}));
    MetaMemberDescription* lipsync = type->FindMember("mpLipsyncAnimation");
    ASSERT_NE(lipsync, nullptr);
    // The animation pointer is listed as a member, but its type is marked as not serialized, so it
    // can be found by name without being stored.
    EXPECT_NE(lipsync->GetMemberTypeDescription()->mFlags & eMetaClass_NotSerialized, 0u);
    EXPECT_EQ(std::string(type->FindMember("mhAnimation")->GetMemberTypeDescription()->mTypeName), "Handle<Animation>");
    EXPECT_NE(type->FindMember("mhVoiceData")->GetMemberTypeDescription(), nullptr);

    MetaMemberDescription* flags = type->FindMember("mFlags");
    ASSERT_NE(flags, nullptr);
    // The mask is compared with the flag itself and not just with zero. The cast gives both sides
    // the same unsigned type.
    EXPECT_EQ(flags->mFlags & eMetaMember_FlagSet, uint32_t(eMetaMember_FlagSet));
    std::vector<std::pair<std::string, uint32_t>> bits;
    // The named bits form a list of their own, here running from the highest mask, 0x10, down to
    // 0x1. The comparison covers the order as well as the names and masks.
    for (MetaFlagDescription* f = flags->GetFlagValues(); f; f = f->mNext)
        bits.emplace_back(f->mName, f->mMask);
    EXPECT_EQ(bits, (std::vector<std::pair<std::string, uint32_t>>{{"Is Silent", 0x10},
                                                                   {"Is Voiced", 0x8},
                                                                   {"Hide Subtitles", 0x4},
                                                                   {"Lipsync ignore text", 0x2},
                                                                   {"Synthesized", 0x1}}));
    // The members sit where the line keeps them.
    LanguageResource line;
    line.SetID(31);
    // Adding the described offset to the object's address must land on the member. Generic code
    // reaches members in this way, so a wrong offset would read or overwrite a neighbour. The id
    // 31 set through the line has to appear at that place.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&line) + type->FindMember("mId")->mOffset), 31);
    // 0x14 is 0x10 with 0x4, the bits listed above as "Is Silent" and "Hide Subtitles".
    line.mFlags.mFlags = 0x14;
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&line) + flags->mOffset), 0x14u);
}

TEST_F(ClassicTypeRowsTest, TheDatabaseRowsAreRegisteredUnderTheirNames)
{
    MetaClassDescription* db = GetMetaClassDescription<LanguageDatabase>();
    ASSERT_NE(db->mFirstMember, nullptr);
    EXPECT_EQ(std::string(db->mFirstMember->mName), "mLanguageResources");
    // The map is the sole member of the database, so the list must end right after it.
    EXPECT_EQ(db->mFirstMember->mNext, nullptr);
    EXPECT_EQ(std::string(db->mFirstMember->GetMemberTypeDescription()->mTypeName),
              "Map<int,LanguageResource,less<int>>");
    // Types are found by the exact spelling of their names, template arguments included. A changed
    // space or comma would make the lookup fail.
    for (const char* name : {"Map<int,LanguageResource,less<int>>", "HandleLock<LanguageResource>",
                             "DCArray<Ptr<LanguageResource>>", "Handle<LanguageResource>", "Handle<LanguageDatabase>"})
        EXPECT_NE(MetaClassDescription::FindByTypeName(String(name)), nullptr) << name;
    // The handles mix and make computed values like every resource handle.
    for (MetaClassDescription* handle :
         {GetMetaClassDescription<Handle<LanguageResource>>(), GetMetaClassDescription<Handle<LanguageDatabase>>()}) {
        // A handle type lacking either operation would still compile and load, so the gap is
        // checked for here, separately for each handle type.
        EXPECT_NE(handle->GetOperation(eMetaOpCreateComputedValue), nullptr) << handle->mTypeName;
        EXPECT_NE(handle->GetOperation(eMetaOpCreateAnimationMixer), nullptr) << handle->mTypeName;
    }
}

// The file the database's own operation writes reads back through the
// member-wise road of its description, line for line.
TEST_F(ClassicTypeRowsTest, TheMemberWiseReadOfADatabaseFileGivesItsLines)
{
    {
        LanguageDatabase db;
        AddLine(db, 3, "three").mPrefix = "Keeper";
        LanguageResource& seven = AddLine(db, 7, "seven");
        // The animation name differs from "7.anm", the name the id would give, so finding it after
        // the read shows that the stored handle was used.
        seven.mhAnimation = Handle<Animation>("seven_lips.anm");
        seven.mbNoAnim = true;
        seven.mFlags.mFlags = LanguageResource::eIsSilent | LanguageResource::eHideSubtitles;
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("rows.langdb"), &db, GetMetaClassDescription<LanguageDatabase>()));
    }
    // The stream is opened by hand and not through a handle, which would load the file by way of
    // the cache and the type's own operation.
    MetaStream stream;
    ASSERT_TRUE(stream.Open(FolderFile("rows.langdb"), MetaStream::eMetaStream_Read));
    LanguageDatabase read;
    MetaClassDescription* type = GetMetaClassDescription<LanguageDatabase>();
    // Calls the general serialize function directly. Going through PerformMetaOperation would let
    // the type's own operation take over, and the member-wise route would stay untested. Success
    // needs both a result other than failure and a stream without an error.
    EXPECT_NE(::MetaOperation_Serialize(&read, type, nullptr, &stream), eMetaOp_Fail);
    EXPECT_FALSE(stream.HasFailed());
    stream.Close();
    // The count comes first, since a surplus line would go unnoticed by the two lookups that
    // follow.
    ASSERT_EQ(read.mLanguageResources.size(), 2u);
    const LanguageResource* three = read.GetResource(3);
    const LanguageResource* seven = read.GetResource(7);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(three->GetPrefix(), "Keeper");
    EXPECT_EQ(three->GetText(), "three");
    // The name is built from the id, so this shows that the id inside the line was read, and not
    // just the map key.
    EXPECT_EQ(three->GetName(), "3.langres");
    EXPECT_EQ(seven->mhAnimation.GetObjectName(), "seven_lips.anm");
    EXPECT_TRUE(seven->mbNoAnim);
    EXPECT_EQ(seven->mFlags.mFlags, uint32_t(LanguageResource::eIsSilent | LanguageResource::eHideSubtitles));
}

// Scripts name a database as text: "langdb" is forced onto the name, and a
// table or nil gives nothing.
TEST_F(ClassicTypeRowsTest, AScriptNameReadsAsTheDatabaseOfThatName)
{
    {
        LanguageDatabase db;
        AddLine(db, 1, "one");
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("german.langdb"), &db, GetMetaClassDescription<LanguageDatabase>()));
    }
    // A bare state without the standard libraries is enough, because the test only places values
    // on the stack. The numbers beside the pushes are the stack positions used below.
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "german");     // 1
    lua_pushstring(L, "german.lua"); // 2
    lua_newtable(L);                 // 3
    lua_pushnil(L);                  // 4
    const Handle<LanguageDatabase> byName = GetHandleFromLuaArg<LanguageDatabase>(L, 1);
    EXPECT_EQ(byName.GetObjectName(), "german.langdb");
    ASSERT_NE(byName.GetObject(), nullptr);
    EXPECT_NE(byName.GetObject()->GetResource(1), nullptr);
    // The extension of "german.lua" is replaced, not added to, so both names lead to one and the
    // same record.
    EXPECT_EQ(GetHandleFromLuaArg<LanguageDatabase>(L, 2).GetHandleObjectInfo(), byName.GetHandleObjectInfo());
    EXPECT_EQ(GetHandleFromLuaArg<LanguageDatabase>(L, 3).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GetHandleFromLuaArg<LanguageDatabase>(L, 4).GetHandleObjectInfo(), nullptr);
    // Reading an argument must leave the stack as it found it; all four pushed values are still
    // there.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_close(L);
}

// A lock on a line's record keeps the record; a copy of the lock adds one.
TEST_F(ClassicTypeRowsTest, ALineHandleLockHoldsTheRecordLocked)
{
    {
        LanguageDatabase db;
        AddLine(db, 5, "five");
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("locks.langdb"), &db, GetMetaClassDescription<LanguageDatabase>()));
    }
    SetGameLanguageDatabase("locks.langdb");
    const Handle<LanguageResource> line("5.langres");
    ASSERT_NE(line.GetObject(), nullptr);
    HandleObjectInfo* record = line.GetHandleObjectInfo();
    // The count is compared with its value at this point and not with zero, because the selected
    // database or the handle may already hold locks of its own.
    const int32_t before = record->mLockCount;
    {
        // The lock lasts as long as the inner scope: its constructor raises the count by one and
        // its destructor gives it back.
        HandleLock<LanguageResource> lock(record);
        EXPECT_EQ(record->mLockCount, before + 1);
        EXPECT_EQ(lock.GetObject(), line.GetObject());
    }
    EXPECT_EQ(record->mLockCount, before);
}

} // namespace
} // namespace localization_test
