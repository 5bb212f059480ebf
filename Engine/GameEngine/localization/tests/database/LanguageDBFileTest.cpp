/*
 * Pins down the stored form of the language database, alone and embedded in a dialog. The expected
 * bytes are assembled by hand, independently of the serializer, and describe the same content that
 * Fill puts into an object. Tests compare the two, read files back through handles, and feed in
 * cut or false streams. Databases also join a global list that line searches go through, so tests
 * unlink or destroy their own copies where these could answer in place of a loaded one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dlg/localization/LanguageLineID.h"
#include "dlg/resource/Dlg.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "resource/tests/MountedCacheTest.h"

namespace localization_test {
namespace {

// Stored bytes built by hand, member blocks included.
class Bytes {
public:
    // Writes the lowest byte first whatever the machine's own order: 0x102 becomes 02 01 00 00.
    Bytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mData.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    // Copies the bit pattern and does not convert the value: 1.5 goes out as 0x3FC00000.
    Bytes& F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    // A length and then the characters, with no terminating zero: "vo" takes six bytes.
    Bytes& Str(const std::string& text)
    {
        U32(uint32_t(text.size()));
        mData.insert(mData.end(), text.begin(), text.end());
        return *this;
    }
    // The size stands before the content but is known only afterwards, so the body first fills a
    // separate buffer. The size counts its own four bytes: a body of one U32 gives 8 and then the
    // value.
    template <class Body>
    Bytes& Block(Body&& body)
    {
        Bytes inner;
        body(inner);
        U32(uint32_t(inner.mData.size() + 4));
        mData.insert(mData.end(), inner.mData.begin(), inner.mData.end());
        return *this;
    }
    // One variant as three blocks: prefix, text and the tag that says which language and
    // localization it is for.
    Bytes& Local(const std::string& prefix, const std::string& text, uint32_t tag)
    {
        Block([&](Bytes& b) { b.Str(prefix); });
        Block([&](Bytes& b) { b.Str(text); });
        return Block([&](Bytes& b) { b.U32(tag); });
    }

    std::vector<uint8_t> mData;
};

constexpr uint32_t kLine = (5u << 21) | (3u << 12) | 1u;

// The database the tests write: one line with two variants, a registry
// entry and an expanded range.
void Fill(LanguageDB& db)
{
    db.miUniqueID = 3;
    db.miNextUniqueID = 2;
    db.mProjectID = 5;
    db.mFlags.mFlags = 0x10;
    db.mRegistry.Add("vo");
    db.mExpandedIDRanges.Add(ProjectDatabaseIDPair{5, 4});
    LanguageRes& line = AddLine(db, kLine, "Welcome.", 1);
    line.mIDAlias = 9;
    line.mLengthOverride = 1.5f;
    line.mFlags.mFlags = 0x18;
    line.mhAnimation = Handle<Animation>("wave.anm");
    LanguageResLocal* german = line.mLocalData.AddDefault(4);
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the "c" of "chter" would become part of the character code.
    german->mPrefix = "W\xe4"
                      "chter";
    german->mText = "Willkommen.";
    // This is the 0x102 that the expected bytes carry for the second variant.
    german->mLocalInfo = 2 | 0x100;
    line.mResolvedLocalData.mText = "r";
}

// Must be kept in step with Fill, member by member and in stored order. The count can be set apart
// from the one line that is really written, which makes a stream that promises more than it holds.
Bytes Expected(uint32_t lineCount = 1)
{
    Bytes b;
    b.Block([](Bytes& o) { o.U32(3); }).Block([](Bytes& g) { g.U32(2); });
    b.Block([&](Bytes& lines) {
        // The line's number appears twice in a row, first as the map key and then as the line's
        // own id, followed by its alias 9.
        lines.U32(lineCount).U32(kLine);
        lines.U32(kLine).U32(9);
        lines.Block([](Bytes& h) { h.Str("wave.anm"); }).Block([](Bytes& h) { h.Str(""); });
        lines.Block([](Bytes& locals) {
            locals.U32(2)
                .Local("Keeper", "Welcome.", 1)
                .Local("W\xe4"
                       "chter",
                       "Willkommen.", 0x102);
        });
        lines.F32(1.5f);
        lines.Block([](Bytes& resolved) { resolved.Local("", "r", 0); });
        lines.U32(0x18);
    });
    b.Block([](Bytes& registry) {
        // The registry is stored as two maps, one for each direction: from "vo" to 0 and from 0 to
        // "vo".
        registry.Block([](Bytes& m) { m.U32(1).Str("vo").U32(0); });
        registry.Block([](Bytes& m) { m.U32(1).U32(0).Str("vo"); });
    });
    b.U32(0x10).U32(5);
    b.Block([](Bytes& ranges) { ranges.U32(1).U32(5).U32(4); });
    return b;
}

class LanguageDBFileTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        GetMetaClassDescription<FakeVoiceSound>();
        // The checks on the global list need an empty start; a database left by an earlier test
        // would spoil both counts and searches.
        ASSERT_EQ(LanguageDB::GetListCount(), 0);
    }
    void TearDown() override
    {
        // The cache has to let go of its databases first. Only then does a count of zero show that
        // none stayed in the list.
        MountedCacheTest::TearDown();
        EXPECT_EQ(LanguageDB::GetListCount(), 0);
    }
};

TEST_F(LanguageDBFileTest, AWrittenDatabaseHoldsTheMembersInOrderAndReadsBackEqual)
{
    LanguageDB db;
    Fill(db);
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("keeper.landb"), &db, GetMetaClassDescription<LanguageDB>()));
    // Serializing into memory gives the bare payload, which can be compared with the hand-built
    // bytes directly.
    MetaStreamMemory payload;
    PerformMetaOperation(&db, GetMetaClassDescription<LanguageDB>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &payload);
    EXPECT_EQ(payload.GetBytes(), Expected().mData);
    const Handle<LanguageDB> handle("keeper.landb");
    const LanguageDB* read = handle.GetObject();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(*read == db);
    EXPECT_TRUE(read->IsInGlobalList());
    EXPECT_EQ(LanguageDB::FindLanguageRes(kLine)->mLocalData[1].mPrefix, "W\xe4"
                                                                         "chter");
}

TEST_F(LanguageDBFileTest, ADialogWithItsDatabaseRoundTripsByteForByte)
{
    {
        Dlg dlg;
        dlg.mName = "talk.dlog";
        Fill(dlg.mLangDB);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("talk.dlog"), &dlg, GetMetaClassDescription<Dlg>()));
    }
    // The dialog that wrote the file is gone by now, so the search below can only end at the
    // database inside the loaded dialog.
    const Handle<Dlg> handle("talk.dlog");
    Dlg* dlg = handle.GetObject();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("again.dlog"), dlg, GetMetaClassDescription<Dlg>()));
    // Reading and writing again must lose nothing and reorder nothing, or the two files would
    // differ.
    EXPECT_EQ(FileBytes("again.dlog"), FileBytes("talk.dlog"));
    LanguageDB* found = nullptr;
    const LanguageRes* line = LanguageDB::FindLanguageRes(kLine, &found);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(found, &dlg->mLangDB);
    EXPECT_EQ(line->GetText(LocalizeInfo(2 | 0x100)), "Willkommen.");
    EXPECT_EQ(Dlg::FindByLanguageDB(found), dlg);
}

TEST_F(LanguageDBFileTest, ADialogWithPerLanguageDatabasesFollowsTheLanguage)
{
    for (const char* language : {"english", "german"}) {
        LanguageDB db;
        // Keeps the writing copy out of line searches, as it holds the same line id as the
        // databases loaded later.
        db.UnlinkFromGlobalList();
        AddLine(db, kLine, language);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(std::string("scene_") + language + ".landb"), &db,
                                                GetMetaClassDescription<LanguageDB>()));
    }
    {
        Dlg dlg;
        dlg.mName = "Scene.dlog";
        dlg.mFlags.Set(Dlg::eSharedLanguageDB);
        // The embedded text differs from both language texts, so an answer shows which database it
        // came from.
        AddLine(dlg.mLangDB, kLine, "embedded");
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("scene.dlog"), &dlg, GetMetaClassDescription<Dlg>()));
    }
    const Handle<Dlg> handle("scene.dlog");
    Dlg* dlg = handle.GetObject();
    ASSERT_NE(dlg, nullptr);
    // Only the language's own database is searched for it.
    EXPECT_FALSE(dlg->mLangDB.IsInGlobalList());
    Dlg::RefreshAllSharedLanguageDBs("English");
    // The name is put together from the dialog's name and the language, both in lower case:
    // "Scene.dlog" and "English" give "scene_english.landb".
    EXPECT_EQ(dlg->GetSharedLanguageDB().GetObjectName(), "scene_english.landb");
    // The language's database is loaded with the change, so the line search
    // finds its words before anything asks the dialog for its database.
    LanguageRes* found = LanguageDB::FindLanguageRes(kLine);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mLocalData[0].mText, "english");
    EXPECT_EQ(dlg->GetLangDB()->GetLanguageRes(kLine)->mLocalData[0].mText, "english");
    Dlg::RefreshAllSharedLanguageDBs("german");
    EXPECT_EQ(dlg->GetLangDB()->GetLanguageRes(kLine)->mLocalData[0].mText, "german");
    // Without a database of the language the embedded one answers.
    Dlg::RefreshAllSharedLanguageDBs("french");
    EXPECT_EQ(dlg->GetLangDB(), &dlg->mLangDB);
}

TEST_F(LanguageDBFileTest, BadStreamsFailWithOneLineAndLeaveNoDatabase)
{
    LanguageDB sample;
    // Without this the sample itself would be in the global list, and the count could not be zero
    // after a failed load.
    sample.UnlinkFromGlobalList();
    const std::vector<uint8_t> good = Expected().mData;
    // Claims 268435456 lines where one follows; the reader has to refuse the count.
    std::vector<std::vector<uint8_t>> bad = {Expected(0x10000000).mData};
    // The cuts fall in different parts: 3 is inside the first size, 9 is one byte into the second
    // block, and 30 is in the middle of the line's id, which takes up bytes 28 to 31. The last one
    // lacks a single byte at the very end.
    for (size_t cut : {size_t(3), size_t(9), size_t(30), good.size() / 2, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + long(cut));
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".landb";
        WriteRawFileOf(sample, name, bad[i]);
        mCapture.Clear();
        // The braces matter: with round brackets this would declare a function named handle that
        // takes a String.
        const Handle<LanguageDB> handle{String(name)};
        EXPECT_EQ(handle.GetObject(), nullptr) << name;
        EXPECT_TRUE(handle.HasLoadFailed()) << name;
        EXPECT_EQ(LanguageDB::GetListCount(), 0) << name;
        // One line tells what is wrong; the cache adds its own about the load.
        std::vector<std::string> lines, reasons;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
            lines.push_back(line.text);
            if (line.text.rfind("Failed to load: ", 0) != 0 && line.text.rfind("ObjCacheMgr::", 0) != 0)
                reasons.push_back(line.text);
        }
        EXPECT_EQ(reasons.size(), 1u) << name << ": " << ::testing::PrintToString(lines);
    }
    // The uncut bytes load by the same route, so the failures above come from the damage alone.
    WriteRawFileOf(sample, "good.landb", good);
    EXPECT_NE(Handle<LanguageDB>("good.landb").GetObject(), nullptr);
}

} // namespace
} // namespace localization_test
