/*
 * Follows a change of the "Game Language Database" preference through its callback to the selected
 * database, the text language and a line found by name. Property callbacks are queued, so nothing
 * is switched until the pending ones are run.
 */
#include <gtest/gtest.h>

#include "filesys/FileSysBase.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/tests/LocalizationTestSupport.h"
#include "meta/MetaStream.h"

namespace localization_test {
namespace {

class GameDatabasePreferenceTest : public LocalizationPrefsTest {
protected:
    void TearDown() override
    {
        // Releases the selection made by the callback before the base class dismantles what it was
        // loaded from.
        ReleaseGameLanguageDatabase();
        LocalizationPrefsTest::TearDown();
    }
};

TEST_F(GameDatabasePreferenceTest, AChangeOfThePreferenceSelectsTheDatabase)
{
    ShipGameWindowPrefs();
    MountFolders();
    LanguageDatabase db;
    LanguageResource& line = db.mLanguageResources[3];
    line.SetID(3);
    line.SetText("Guten Tag.");
    ASSERT_TRUE(MetaStream::WriteObjectFile(FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation) +
                                                "german.langdb",
                                            &db, GetMetaClassDescription<LanguageDatabase>()));
    GameEngine::InstallPrefsCallbacks(false);
    // Runs whatever the installation queued, so that the second run below answers to the
    // preference change.
    PropertySet::UpdateAllPendingCallbacks();
    SetPref("Game Language Database", String("german.langdb"));
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(GetGameLanguageDatabase().GetObjectName().IsEqualNoCase("german.langdb"));
    EXPECT_EQ(GetTextLanguage(), "german");
    const Handle<LanguageResource> handle("3.langres");
    ASSERT_NE(handle.GetObject(), nullptr);
    EXPECT_EQ(handle.GetObject()->GetText(), "Guten Tag.");
}

} // namespace
} // namespace localization_test
