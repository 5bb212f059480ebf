// Phoneme tables: a new table's entries, the setters, the lookups lip sync
// makes, the stored form read back through the cache, bad files (a count
// past the stream, the map of the older form) and what the registration
// builds for the table and its handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaOperationId.h"
#include "meta/SerializedVersionInfo.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "resource/tests/MountedCacheTest.h"
#include "script/values/HandleFromLuaArg.h"

namespace lipsync_test {
namespace {

// Tests the table that maps phonemes to mouth shapes, both in memory and as a file. The early
// tests call the setters and lookups on a local table; the later ones write a file, sound or
// damaged, load it through the cache and compare the console lines with an exact list. The last
// two check the registered type descriptions and the reading of a table's name from a script
// value. Load drops a cached copy first, so what it returns reflects the file on disk.
const Symbol kAA("AA");

// Mounts a folder the tests write their files into and keeps the handle of the last table loaded.
// The handle is a member so that the record stays referenced while a test reads the table.
class PhonemeTableTest : public MountedCacheTest<EngineLibrary::eProcedural> {
protected:
    void TearDown() override
    {
        // The handle is let go before the cache is flushed and the unreferenced records are
        // deleted; while it was held, its record would count as referenced.
        mhTable = Handle<PhonemeTable>();
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // A fresh load of the file through the cache.
    PhonemeTable* Load(const std::string& name)
    {
        // Without this flush a second load of the same name could be answered from the cache
        // instead of the file.
        if (HandleObjectInfo* record = mpCache->FindObject(name))
            mpCache->FlushCachedObject(record);
        mhTable = Handle<PhonemeTable>(String(name.c_str()));
        // Null when the file does not load, which is how the tests of bad files see the failure.
        return mhTable.GetObject();
    }

    // An animation of that length in the cache under `name`.
    void AddAnimation(const char* name, float length)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        animation->mLength = length;
        mpCache->AddObject<Animation>(String(name), animation);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        // Keeps only the text of each line, in the order printed, so a test can compare the whole
        // output at once and an extra line fails it.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    Handle<PhonemeTable> mhTable;
};

TEST_F(PhonemeTableTest, ANewTableListsTwelvePhonemesWithoutShapesAndNoNeutral)
{
    PhonemeTable table;
    EXPECT_TRUE(table.mName.empty());
    ASSERT_EQ(table.mAnimations.size(), 12u);
    for (int i = 0; i < PhonemeTable::kNumDefaultPhonemes; ++i) {
        // Finding an entry for each of the twelve default symbols in a map of twelve also rules
        // out entries for anything else.
        const PhonemeTable::PhonemeEntry* entry = table.FindEntry(PhonemeKey::sPhonemeSymbols[i]);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_TRUE(entry->mAnimation.GetName().empty()) << i;
        EXPECT_EQ(entry->mRelativePriority, 0) << i;
    }
    EXPECT_EQ(table.FindEntry(Symbol("Neutral")), nullptr);
    // Ordered by the Symbols' values.
    uint64_t previous = 0;
    for (const auto& [phoneme, entry] : table.mAnimations) {
        // The strict comparison starting from 0 demands rising values, so it also rules out a
        // symbol of 0.
        EXPECT_GT(phoneme.mCrc64, previous);
        previous = phoneme.mCrc64;
    }
}

TEST_F(PhonemeTableTest, SettingNeutralAddsAThirteenthEntryAndNamesIgnoreCase)
{
    PhonemeTable table;
    table.SetAnimation(Symbol("Neutral"), Handle<Animation>("rest.anm"));
    EXPECT_EQ(table.mAnimations.size(), 13u);
    EXPECT_EQ(table.FindEntry(Symbol("Neutral"))->mRelativePriority, 0);
    // Symbols ignore case, so "aa" reaches the entry of "AA" and the count stays at thirteen.
    table.SetAnimation(Symbol("aa"), Handle<Animation>("open.anm"));
    EXPECT_EQ(table.mAnimations.size(), 13u);
    EXPECT_EQ(table.GetAnimationName(kAA), "open.anm");
}

TEST_F(PhonemeTableTest, AnAnimationAndAChoreReplaceEachOtherAndKeepThePriority)
{
    PhonemeTable table;
    // Set before any shape, so the final check shows that neither setter resets the priority.
    table.mAnimations[kAA].mRelativePriority = 4;
    table.SetAnimation(kAA, Handle<Animation>("open.anm"));
    table.SetChore(kAA, Handle<Chore>("open.chore"));
    // Taken once and read again after the next SetAnimation, so the setters have to change the
    // entry in place.
    const PhonemeTable::PhonemeEntry* entry = table.FindEntry(kAA);
    EXPECT_TRUE(entry->mAnimation.mhAnim.GetObjectName().empty());
    EXPECT_EQ(entry->mAnimation.mhChore.GetObjectName(), "open.chore");
    // The name lookup returns whichever of the two is set, a chore here; the setters clear the
    // other one, so there is never a choice to make.
    EXPECT_EQ(table.GetAnimationName(kAA), "open.chore");
    table.SetAnimation(kAA, Handle<Animation>("open.anm"));
    EXPECT_EQ(entry->mAnimation.mhAnim.GetObjectName(), "open.anm");
    EXPECT_TRUE(entry->mAnimation.mhChore.GetObjectName().empty());
    EXPECT_EQ(entry->mRelativePriority, 4);
}

TEST_F(PhonemeTableTest, LookupsOfAPhonemeWithoutAShapeGiveNothingAndPrintNothing)
{
    AddAnimation("open.anm", 0.75f);
    PhonemeTable table;
    table.SetAnimation(kAA, Handle<Animation>("open.anm"));
    // This entry has a name but nothing in the cache to load, the case that separates naming a
    // shape from having one.
    table.SetAnimation(Symbol("EE"), Handle<Animation>("missing.anm"));
    EXPECT_EQ(table.GetLength(kAA), 0.75f);
    // "Neutral" has no entry at all in a new table. The answer for a phoneme without a shape is an
    // empty name and a length of 0, never an error.
    for (const char* phoneme : {"Neutral", "OO", "MM"}) {
        EXPECT_TRUE(table.GetAnimationName(Symbol(phoneme)).empty()) << phoneme;
        EXPECT_EQ(table.GetLength(Symbol(phoneme)), 0.0f) << phoneme;
    }
    Set<Symbol> loadable;
    table.CollectLoadablePhonemes(loadable);
    // Only AA counts: EE names an animation that cannot be loaded, and the remaining entries name
    // none.
    EXPECT_EQ(loadable.size(), 1u);
    EXPECT_EQ(loadable.count(kAA), 1u);
}

TEST_F(PhonemeTableTest, AFileThatListsOnlyAAReadsBackWithTheOtherElevenEmpty)
{
    PhonemeTable written;
    written.mName = "mouth.ptable";
    // Removes the twelve default entries, so the file holds AA alone.
    written.mAnimations.clear();
    written.SetAnimation(kAA, Handle<Animation>("open.anm"));
    written.mAnimations[kAA].mRelativePriority = -3;
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("mouth.ptable"), &written, GetMetaClassDescription<PhonemeTable>()));
    const PhonemeTable* table = Load("mouth.ptable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mName, "mouth.ptable");
    // Loading fills a table that already has its defaults, so the single stored entry replaces
    // AA's and the other eleven stay, without shapes.
    EXPECT_EQ(table->mAnimations.size(), 12u);
    EXPECT_EQ(table->GetAnimationName(kAA), "open.anm");
    EXPECT_EQ(table->FindEntry(kAA)->mRelativePriority, -3);
    int shaped = 0;
    for (const auto& [phoneme, entry] : table->mAnimations)
        shaped += entry.mAnimation.GetName().empty() ? 0 : 1;
    EXPECT_EQ(shaped, 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Loaded: mouth.ptable"});
}

TEST_F(PhonemeTableTest, ACountPastTheStreamFailsTheLoadWithOneLine)
{
    PhonemeTable sample;
    sample.mName.clear();
    std::vector<uint8_t> payload = velmora_test::PayloadOf(sample);
    // The map's count follows the name (an empty text), framed or not.
    size_t countAt = 0;
    // Offset 4 is just past the 4-byte length of the empty name. With block sizes, the name's
    // block size, that length and the map's block size take 12 bytes, which puts the count at 12.
    for (size_t at : {size_t(4), size_t(12)}) {
        uint32_t value = 0;
        std::memcpy(&value, payload.data() + at, 4);
        // The count is recognised by its value, the twelve entries of a new table. If neither
        // offset holds it, the assertion below stops the test before the wrong bytes are
        // overwritten.
        if (value == 12u && countAt == 0)
            countAt = at;
    }
    ASSERT_NE(countAt, 0u);
    // 2147483632 in decimal, the number the expected message quotes. It still fits a signed 32-bit
    // integer, so it is not turned away as negative.
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(payload.data() + countAt, &huge, 4);
    WriteRawFileOf(sample, "huge.ptable", payload);
    EXPECT_EQ(Load("huge.ptable"), nullptr);
    // One line says why, then the cache's.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>: stream ended after 12 of 2147483632 "
                           "elements",
                           "Failed to load: huge.ptable"}));
}

TEST_F(PhonemeTableTest, AMapOfTheOlderFormFailsTheLoadWithOneLineAndIsNeverRead)
{
    // The older map's type Symbol is sent to today's map by the type lookup.
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol(uint64_t(0x864794AA58A0278Bull))),
              GetMetaClassDescription<PhonemeTable::EntryMap>());

    // A file of the older form: the table's types with the older map's
    // Symbol, and its payload: the name, then the map keyed by text.
    PhonemeTable sample;
    MetaStream stream;
    ASSERT_TRUE(stream.Open(FolderFile("old.ptable"), MetaStream::eMetaStream_Write, 0));
    velmora_test::AddVersionInfoOf(sample, stream);
    // A copy, so that changing the type symbol below leaves the registered version info as it is.
    SerializedVersionInfo old =
        *MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<PhonemeTable::EntryMap>());
    old.mTypeSymbol = Symbol(uint64_t(0x864794AA58A0278Bull));
    stream.AddVersionInfo(&old);
    String name("old.ptable");
    // The name and the map each go in a block of their own, the layout a table's members have in a
    // file.
    stream.BeginBlock();
    stream.SerializeString(name);
    stream.EndBlock();
    stream.BeginBlock();
    uint32_t count = 1;
    stream.WriteData(&count, 4);
    String key("AA");
    stream.SerializeString(key);
    const uint8_t pair[12] = {};
    stream.WriteData(pair, sizeof(pair));
    stream.EndBlock();
    // The file has to be closed before it is loaded, or it might not be complete on disk.
    ASSERT_TRUE(stream.Close());

    EXPECT_EQ(Load("old.ptable"), nullptr);
    // One line says why, then the cache's.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "\"old.ptable\": a phoneme table of the older form (phonemes named by text) is not read.",
                           "Failed to load: old.ptable"}));
}

TEST_F(PhonemeTableTest, TheDescriptionsAreRegisteredWithTheirOperations)
{
    struct Case {
        const char* typeName;
        std::vector<int> operations;
    };
    const Case cases[] = {
        {"PhonemeTable", {eMetaOpSerialize, eMetaOpSetObjectName, eMetaOpLoadDependentResources, eMetaOpPreloadAtTime}},
        {"PhonemeTable::PhonemeEntry", {}},
        {"Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>", {eMetaOpSerialize, eMetaOpEquivalence}},
        {"Map<String,PhonemeTable::PhonemeEntry,less<String>>", {eMetaOpSerialize, eMetaOpEquivalence}},
        {"Handle<PhonemeTable>", {eMetaOpSerialize, eMetaOpCreateAnimationMixer, eMetaOpCreateComputedValue}},
        {"KeyframedValue<Handle<PhonemeTable>>", {eMetaOpSerialize}},
        {"CompressedKeys<Handle<PhonemeTable>>", {}},
        {"SingleValue<Handle<PhonemeTable>>", {eMetaOpSerialize}},
        {"DCArray<KeyframedValue<Handle<PhonemeTable>>::Sample>", {eMetaOpSerialize, eMetaOpEquivalence}},
        {"LipSync", {}},
        {"PhonemeKey", {eMetaOpFromString, eMetaOpToString}},
    };
    for (const Case& c : cases) {
        MetaClassDescription* type = MetaClassDescription::FindByTypeName(String(c.typeName));
        ASSERT_NE(type, nullptr) << c.typeName;
        // Looks for the listed operations only, so a type may have others without failing the
        // test.
        for (int op : c.operations)
            EXPECT_NE(type->GetOperation(op), nullptr) << c.typeName << ", operation " << op;
    }
    MetaClassDescription* table = GetMetaClassDescription<PhonemeTable>();
    EXPECT_STREQ(table->mExtension, "ptable");
    // Gives the extension in capitals to show that this lookup ignores case as well.
    EXPECT_EQ(MetaClassDescription::FindByExtension("PTABLE"), table);
    std::vector<std::string> members;
    for (MetaMemberDescription* m = table->mFirstMember; m; m = m->mNext)
        members.push_back(m->mName);
    // Members are collected by walking the linked list, so their order is checked along with their
    // names.
    EXPECT_EQ(members, (std::vector<std::string>{"mName", "mAnimations"}));
    members.clear();
    for (MetaMemberDescription* m = GetMetaClassDescription<PhonemeTable::PhonemeEntry>()->mFirstMember; m;
         m = m->mNext)
        members.push_back(m->mName);
    EXPECT_EQ(members, (std::vector<std::string>{"mAnimation", "mRelativePriority"}));
}

// The script reader forces "ptable" onto a name and refuses anything else.
TEST_F(PhonemeTableTest, AScriptNameReadsAsTheTableOfThatName)
{
    PhonemeTable written;
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("keeper.ptable"), &written, GetMetaClassDescription<PhonemeTable>()));
    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushstring(L, "keeper.lua"); // 1
    lua_pushstring(L, "keeper");     // 2
    lua_newtable(L);                 // 3
    lua_pushnil(L);                  // 4
    // The script name's own extension is replaced, not added to: "keeper.lua" becomes
    // "keeper.ptable", not "keeper.lua.ptable".
    const Handle<PhonemeTable> byName = GetHandleFromLuaArg<PhonemeTable>(L, 1);
    EXPECT_EQ(byName.GetObjectName(), "keeper.ptable");
    ASSERT_NE(byName.GetObject(), nullptr);
    // Compares the records, not just the names: both spellings must lead to the same cached table.
    EXPECT_EQ(GetHandleFromLuaArg<PhonemeTable>(L, 2).GetHandleObjectInfo(), byName.GetHandleObjectInfo());
    // A Lua table or nil gives a handle without a record, not a Lua error, which would have no
    // protected call to catch it here.
    EXPECT_EQ(GetHandleFromLuaArg<PhonemeTable>(L, 3).GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GetHandleFromLuaArg<PhonemeTable>(L, 4).GetHandleObjectInfo(), nullptr);
    // The four values pushed above are still there, so the reader leaves the Lua stack balanced.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_close(L);
}

} // namespace
} // namespace lipsync_test
