/*
 * Checks the bridge between the classic dialogs' line proxies and the language databases. The
 * fixture writes two database files that hold the same line id with different texts, makes one the
 * game's and installs the bridge, so a proxy's text reveals which database answered. The tests go
 * through caching, lookup, the fallback between databases, and the length, sharing and timed-text
 * calls. Captured console lines show where an error is expected and where silence is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/seams/Seam.h"
#include "dialog/localization/LanguageResourceProxy.h"
#include "localization/classic/ClassicDialogLines.h"
#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "localization/timedtext/TimedText.h"

namespace localization_test {
namespace {

// The classic dialogs' line proxies over localization's databases: the game
// database "game.langdb" and another, "other.langdb", each with line 5.
class ClassicDialogLinesTest : public SubtitleTest {
protected:
    // The files must exist before the game database is named and loaded. The capture is cleared
    // last, so what loading printed does not reach the tests.
    void SetUp() override
    {
        SubtitleTest::SetUp();
        WriteDatabase("other.langdb", "guard", "Halt.");
        WriteDatabase("game.langdb", "keeper", "Hello.");
        SetGameLanguageDatabase("game.langdb");
        ASSERT_NE(GetGameLanguageDatabase().GetObject(), nullptr);
        mCapture.Clear();
    }

    // Line 5 with every value a proxy caches set away from its default.
    void WriteDatabase(const char* name, const char* prefix, const char* text)
    {
        LanguageDatabase db;
        // Indexing creates the entry under key 5; the line's own id is then set to match.
        LanguageResource& line = db.mLanguageResources[5];
        line.SetID(5);
        line.mPrefix = prefix;
        line.SetText(text);
        line.mShared = true;
        line.mAllowSharing = false;
        line.mbNoAnim = true;
        line.mFlags.mFlags = LanguageResource::eIsVoiced | LanguageResource::eHideSubtitles;
        line.mhAnimation = Handle<Animation>(String("wave.anm"));
        line.mhVoiceData.SetObject(String("hello.wav"), GetMetaClassDescription<FakeVoiceSound>());
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &db, GetMetaClassDescription<LanguageDatabase>()));
    }

    // The proxies' own lines (loading prints lines of its own).
    std::vector<std::string> Texts() const
    {
        // Keeps the lines that mention the proxy class, so an empty result means that the proxies
        // were silent, not the whole console.
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.text.find("LanguageResourceProxy") != std::string::npos)
                texts.push_back(line.text);
        return texts;
    }

    // Declared before the seam that points to it, so it is built first and outlives the
    // installation.
    ClassicDialogLines mLines;
    ScopedSeam<DialogLocalizationSeam> mInstallLines{&mLines};
};

TEST_F(ClassicDialogLinesTest, AProxyCachesTheWholeLine)
{
    LanguageResourceProxy proxy(5);
    proxy.Initialize();
    const LanguageResourceProxy::ModRes& cache = proxy.GetCache();
    EXPECT_EQ(cache.mPrefix, "keeper");
    EXPECT_EQ(cache.mText, "Hello.");
    EXPECT_TRUE(cache.mbShared);
    EXPECT_FALSE(cache.mbAllowSharing);
    EXPECT_TRUE(cache.mbNoAnim);
    EXPECT_EQ(cache.mFlags.mFlags, uint32_t(LanguageResource::eIsVoiced | LanguageResource::eHideSubtitles));
    EXPECT_EQ(cache.mhAnimation.GetObjectName(), "wave.anm");
    EXPECT_EQ(cache.mhVoiceData.GetObjectName(), "hello.wav");

    // A refresh of a line the database lacks empties every value.
    proxy.mLangID = 6;
    proxy.RefreshFromDB();
    EXPECT_EQ(proxy.GetCache().mText, "");
    EXPECT_FALSE(proxy.GetCache().mbNoAnim);
    EXPECT_EQ(proxy.GetCache().mFlags.mFlags, 0u);
    EXPECT_EQ(proxy.GetCache().mhAnimation.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(proxy.GetCache().mhVoiceData.GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ClassicDialogLinesTest, FindResourceGivesTheGameDatabasesLine)
{
    LanguageResourceProxy proxy(5);
    const Ptr<LanguageResource> line = proxy.FindResource();
    ASSERT_TRUE(line);
    // Compares addresses: the proxy must give the database's own object, not an equal copy.
    EXPECT_EQ(line.get(), GetGameLanguageDatabase().GetObject()->GetResource(5));
    EXPECT_FALSE(LanguageResourceProxy(6).FindResource());

    // The proxy found its line a moment ago; failing now shows that it asks the current game
    // database anew and does not keep the earlier result.
    ReleaseGameLanguageDatabase();
    EXPECT_FALSE(proxy.FindResource());
    EXPECT_TRUE(Texts().empty()) << "silent without a database";
}

// Initialize reads the database it is given when that yields one, else the
// game's.
TEST_F(ClassicDialogLinesTest, InitializeReadsTheGivenDatabaseElseTheGames)
{
    LanguageResourceProxy proxy(5);
    proxy.Initialize(Handle<LanguageDatabase>(String("other.langdb")));
    EXPECT_EQ(proxy.GetText(false), "Halt.");
    EXPECT_EQ(proxy.GetPrefix(false), "guard");

    // This database can't be opened, so the text changes from "Halt." back to the game's "Hello.",
    // which also shows that the cache was read again.
    proxy.Initialize(Handle<LanguageDatabase>(String("missing.langdb")));
    EXPECT_EQ(proxy.GetText(false), "Hello.");

    // Without a game database another one still answers.
    ReleaseGameLanguageDatabase();
    proxy.Initialize(Handle<LanguageDatabase>(String("other.langdb")));
    EXPECT_EQ(proxy.GetText(false), "Halt.");
    EXPECT_TRUE(Texts().empty());
    // With neither a given nor a game database, exactly one error is printed; the check just
    // before makes sure that none came from the earlier calls.
    proxy.Initialize();
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Error in LanguageResourceProxy::Initialize(), cannot open game language database"});
}

TEST_F(ClassicDialogLinesTest, LengthSharingAndTimedTexts)
{
    float length = 0.0f;
    EXPECT_TRUE(mLines.GetLanguageResourceLength(5, length));
    EXPECT_FLOAT_EQ(length, GetGameLanguageDatabase().GetObject()->GetResource(5)->GetLength());
    EXPECT_FALSE(mLines.GetLanguageResourceLength(6, length));

    LanguageResource* line = GetGameLanguageDatabase().GetObject()->GetResource(5);
    // The file stores the line as shared, so it is unshared first; otherwise the check below would
    // pass even if the call did nothing.
    line->SetShared(false);
    mLines.SetLanguageResourceShared(5);
    EXPECT_TRUE(line->IsShared());
    mLines.SetLanguageResourceShared(6);

    // The caller owns the new text, hence the unique_ptr. The cast checks that localization's own
    // type was made, with the run id 4 passed on and no lines yet.
    std::unique_ptr<DialogTimedText> text(mLines.CreateTimedText(4, nullptr));
    auto* timed = dynamic_cast<TimedText*>(text.get());
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->GetRunId(), 4);
    EXPECT_EQ(timed->GetLineCount(), 0);
}

} // namespace
} // namespace localization_test
