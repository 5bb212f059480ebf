/*
 * Checks the id-keyed language database and its lines, from the text rules of a single line up to
 * the selection of one database for the whole game. Most tests write a small database into the
 * mounted folder and then reach its lines through handles with names such as "1.langres", which
 * resolve against the selected game database. Captured console lines are part of what is checked,
 * so a test clears the capture just before the step it measures. The selected database is state
 * shared across tests, so the fixture releases it after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/classic/LanguageDatabase.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/GameEngine.h"
#include "shell/seams/LocalizationSeam.h"

namespace localization_test {
namespace {

// The id goes in twice, once as the map key and once inside the line, because the line builds its
// names from its own id and not from the key. Writing the map directly lets a test make the two
// disagree afterwards.
LanguageResource& AddClassicLine(LanguageDatabase& db, int32_t id, const char* text)
{
    LanguageResource& line = db.mLanguageResources[id];
    line.SetID(id);
    line.SetText(text);
    return line;
}

class ClassicLanguageTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        // The result is dropped; the call is made so that the description of the fake sound type
        // exists before a line looks for its voice.
        GetMetaClassDescription<FakeVoiceSound>();
    }
    void TearDown() override
    {
        // The selection has to go while the cache it was loaded through is still up, so it is
        // released before the base class takes the mounts down.
        ReleaseGameLanguageDatabase();
        MountedCacheTest::TearDown();
    }

    // Each id serves as map key and line id alike. The database is a local that is gone on return,
    // so whatever a test reads later comes from the file. The assertion leaves only this helper
    // when it fails; the calling test is marked as failed but runs on.
    void WriteDatabase(const char* name, std::initializer_list<std::pair<int32_t, const char*>> lines)
    {
        LanguageDatabase db;
        for (const auto& [id, text] : lines)
            AddClassicLine(db, id, text);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &db, GetMetaClassDescription<LanguageDatabase>()));
    }

    // Gives the console lines that state a cause, without the cache's own messages about loading.
    // A search with rfind from position 0 can match only at the start, so a line is dropped when
    // it begins with one of the three prefixes and kept when it merely contains one.
    std::vector<std::string> Reasons() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.text.rfind("Failed to load: ", 0) != 0 && line.text.rfind("Loaded: ", 0) != 0 &&
                line.text.rfind("ObjCacheMgr::", 0) != 0)
                lines.push_back(line.text);
        return lines;
    }

    // Declared before the swap that points at it: members are destroyed in reverse order, so the
    // swap ends while the fake voices still exist.
    FakeVoices mVoices;
    ScopedSwap<SoundResources> mInstallVoices{&mVoices};
};

TEST_F(ClassicLanguageTest, SetTextEndsLinesWithLineFeedsAndTrims)
{
    LanguageResource line;
    // A carriage return with its line feed counts as one break and a lone carriage return as
    // another, so three lines come out. The two leading spaces and the break after "friend" are
    // trimmed.
    line.SetText("  Hello\r\nthere\rfriend\r");
    EXPECT_EQ(line.GetText(), "Hello\nthere\nfriend");
    // Read before SetID runs, so the value shows the effect of SetText alone.
    EXPECT_EQ(line.GetModifiedFlags(), 1u);
    line.SetID(12);
    EXPECT_EQ(line.GetName(), "12.langres");
}

TEST_F(ClassicLanguageTest, ALineStoredUnderAnotherKeyTakesItsOwnIdWithOneLine)
{
    LanguageDatabase db;
    AddClassicLine(db, 9, "nine");
    // The copy keeps id 9 while it sits under key 7. With key 9 erased, the file holds a single
    // entry whose key and id disagree.
    db.mLanguageResources[7] = db.mLanguageResources[9];
    db.mLanguageResources.erase(9);
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("keys.langdb"), &db, GetMetaClassDescription<LanguageDatabase>()));
    mCapture.Clear();
    const Handle<LanguageDatabase> handle("keys.langdb");
    LanguageDatabase* read = handle.GetObject();
    ASSERT_NE(read, nullptr);
    // Loading moves the line from key 7 to key 9, the id it carries, so the old key must find
    // nothing.
    EXPECT_EQ(read->GetResource(7), nullptr);
    ASSERT_NE(read->GetResource(9), nullptr);
    EXPECT_EQ(read->GetResource(9)->GetName(), "9.langres");
    EXPECT_EQ(read->GetName(), "keys.langdb");
    EXPECT_EQ(Reasons(),
              (std::vector<std::string>{
                  "Warning, language database \"keys.langdb\" stores lines under keys other than their ids"}));
}

TEST_F(ClassicLanguageTest, LengthsAnimationsAndCopies)
{
    LanguageResource line;
    line.SetID(30);
    line.SetText("{pause 1} {s 3.5} Hm.");
    // With the silent flag set, the length comes from the "{s 3.5}" direction; the "{pause 1}"
    // before it does not count.
    line.mFlags.mFlags = LanguageResource::eIsSilent;
    EXPECT_FLOAT_EQ(line.GetLength(), 3.5f);
    line.SetText("Hm.");
    // The earlier 3.5 does not outlast the change of text: without a direction the line falls back
    // to the minimum time.
    EXPECT_FLOAT_EQ(line.GetLength(), GameEngine::GetTimedTextMinSeconds());
    // The fake knows the voice by the name derived from id 30. Once it has a length, that length
    // is used, although the silent flag is still set.
    mVoices.mLengths["30.wav"] = 2.25f;
    EXPECT_FLOAT_EQ(line.GetLength(), 2.25f);
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), "30.anm");
    line.mbNoAnim = true;
    EXPECT_TRUE(line.GetAnimationHandle().GetObjectName().empty());
    // The line owns this animation through a unique pointer. Copying a line leaves the pointer
    // null in the copy, while text and id carry over.
    line.mpLipsyncAnimation = std::make_unique<Animation>();
    const LanguageResource copy(line);
    EXPECT_EQ(copy.mpLipsyncAnimation, nullptr);
    EXPECT_EQ(copy.GetText(), "Hm.");
    EXPECT_EQ(copy.GetName(), "30.langres");
}

TEST_F(ClassicLanguageTest, FindByNameWalksLinesByIdAndTheEmptyNameFindsNothing)
{
    LanguageDatabase db;
    AddClassicLine(db, 3, "three");
    LanguageResource& five = AddClassicLine(db, 5, "five");
    five.mhVoiceData.SetObject("3.wav", GetMetaClassDescription<FakeVoiceSound>());
    LanguageResource& eight = AddClassicLine(db, 8, "eight");
    eight.mhAnimation = Handle<Animation>("talk.anm");
    EXPECT_EQ(db.FindByName("3.wav"), db.GetResource(3));
    EXPECT_EQ(db.FindByName("talk.anm"), db.GetResource(8));
    EXPECT_EQ(db.FindByName("8.langres"), db.GetResource(8));
    // No line has id 0 and none names this voice, so the derived form of the name alone is not
    // enough for a match.
    EXPECT_EQ(db.FindByName("0.wav"), nullptr);
    EXPECT_EQ(db.FindByName(""), nullptr);
    // A negative id is refused with a null result, so callers of AddResource must check what they
    // get.
    EXPECT_EQ(db.AddResource(-1), nullptr);
}

TEST_F(ClassicLanguageTest, SelectingADatabaseSwitchesTheLinesAndLetsGoOfTheOld)
{
    WriteDatabase("english.langdb", {{1, "Hello."}});
    WriteDatabase("FRENCH.langdb", {{1, "Bonjour."}});
    SetGameLanguageDatabase("english.langdb");
    // The text language is the database name without its extension and in lower case, which is why
    // "FRENCH.langdb" gives "french" further down.
    EXPECT_EQ(GetTextLanguage(), "english");
    const Handle<LanguageResource> line("1.langres");
    ASSERT_NE(line.GetObject(), nullptr);
    EXPECT_EQ(line.GetObject()->GetText(), "Hello.");
    // The record is taken before the switch so that the test can see the same record lose its
    // object and later be filled again through the unchanged handle.
    HandleObjectInfo* record = line.GetHandleObjectInfo();
    SetGameLanguageDatabase("FRENCH.langdb");
    EXPECT_EQ(GetTextLanguage(), "french");
    // The record no longer reaches the old database; its next use finds the new line.
    EXPECT_EQ(record->mpObject, nullptr);
    ASSERT_NE(line.GetObject(), nullptr);
    EXPECT_EQ(line.GetObject()->GetText(), "Bonjour.");
    EXPECT_TRUE(GetGameLanguageDatabase().GetObjectName().IsEqualNoCase("FRENCH.langdb"));
    // The same database again changes nothing.
    mCapture.Clear();
    SetGameLanguageDatabase("FRENCH.langdb");
    EXPECT_TRUE(Reasons().empty());
}

// The classic dialogs read their lines through the localization seam.
TEST_F(ClassicLanguageTest, TheSeamHandsOutALineOfTheGameDatabase)
{
    EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eLocalization> engine;
    String prefix("kept"), text("kept");
    // Starts as true so that the false found after the successful call must have been written by
    // that call.
    bool shared = true;
    EXPECT_FALSE(LocalizationSeam::Get().GetLanguageResource(1, prefix, text, shared)) << "no game database";
    EXPECT_EQ(text, "kept");
    WriteDatabase("english.langdb", {{1, "Hello."}});
    SetGameLanguageDatabase("english.langdb");
    ASSERT_TRUE(LocalizationSeam::Get().GetLanguageResource(1, prefix, text, shared));
    EXPECT_EQ(text, "Hello.");
    // A successful call overwrites the prefix even when the line has none, so "kept" becomes
    // empty. A failed call leaves the caller's text as it was.
    EXPECT_EQ(prefix, "");
    EXPECT_FALSE(shared);
    text = "kept";
    EXPECT_FALSE(LocalizationSeam::Get().GetLanguageResource(2, prefix, text, shared));
    EXPECT_EQ(text, "kept");
}

TEST_F(ClassicLanguageTest, ADatabaseThatDoesNotLoadChangesNothing)
{
    WriteDatabase("german.langdb", {{4, "Hallo."}});
    SetGameLanguageDatabase("german.langdb");
    mCapture.Clear();
    SetGameLanguageDatabase("missing.langdb");
    // The new database must load before the old one is let go, so a failed selection keeps the
    // database, the language and the lines that were in use.
    EXPECT_EQ(GetGameLanguageDatabase().GetObjectName(), "german.langdb");
    EXPECT_EQ(GetTextLanguage(), "german");
    EXPECT_EQ(Reasons(), (std::vector<std::string>{
                             "Language database \"missing.langdb\" cannot be loaded; the current one stays."}));
    ASSERT_NE(Handle<LanguageResource>("4.langres").GetObject(), nullptr);
}

TEST_F(ClassicLanguageTest, UnknownIdsGiveThePartsLines)
{
    WriteDatabase("english.langdb", {{1, "Hello."}});
    ExistsRequest request;
    request.mName = "5.langres";
    // No object is passed, because the question is about a name: the request carries it in and
    // brings the answer back.
    PerformMetaOperation(nullptr, GetMetaClassDescription<LanguageResource>(), nullptr, eMetaOpExistsResource,
                         &MetaOperation_ExistsResource, &request);
    EXPECT_FALSE(request.mbExists);
    EXPECT_TRUE(Reasons().empty()) << "no game database, no line";
    SetGameLanguageDatabase("english.langdb");
    mCapture.Clear();
    // Loading the line and asking whether it exists each add one warning, told apart by the
    // operation at the end of the text. The expected list therefore follows the order of these two
    // calls. With no game database selected, the same question stays silent.
    EXPECT_EQ(Handle<LanguageResource>("5.langres").GetObject(), nullptr);
    PerformMetaOperation(nullptr, GetMetaClassDescription<LanguageResource>(), nullptr, eMetaOpExistsResource,
                         &MetaOperation_ExistsResource, &request);
    EXPECT_EQ(Reasons(),
              (std::vector<std::string>{"Warning, attempting to load non-existent language resource with id: 5 "
                                        "LanguageResource::MetaOperation_Load ",
                                        "Warning, attempting to load non-existent language resource with id: 5 "
                                        "LanguageResource::MetaOperation_ExistsResource"}));
}

TEST_F(ClassicLanguageTest, BadDatabasesFailWithOneLine)
{
    LanguageDatabase sample;
    std::vector<uint8_t> good = {8, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::vector<uint8_t>> bad = {
        {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0}, // a count past the stream
        {16, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, // a cut line
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string name = "bad" + std::to_string(i) + ".langdb";
        WriteRawFileOf(sample, name, bad[i]);
        mCapture.Clear();
        EXPECT_EQ(Handle<LanguageDatabase>(String(name)).GetObject(), nullptr);
        // Exactly one cause is wanted: none would hide the failure, and a second would mean that
        // reading went on after the first error.
        EXPECT_EQ(Reasons().size(), 1u) << name << ": " << ::testing::PrintToString(Reasons());
    }
    // The counterpart to the bad streams: a database without lines, written by the same helper,
    // does load. The failures above are thus due to their bytes and not to the way the files are
    // made.
    WriteRawFileOf(sample, "empty.langdb", good);
    EXPECT_NE(Handle<LanguageDatabase>("empty.langdb").GetObject(), nullptr);
}

} // namespace
} // namespace localization_test
