/*
 * Checks the table of language names, the stored language preference and the seam that passes both
 * on. Two lookups share the table but differ in strictness: the folder test ignores case, while
 * the number lookup wants the exact spelling and gives 0 otherwise. The preference cases run on a
 * fixture whose engine can be stopped and started, to cover the state without preferences.
 */
#include <gtest/gtest.h>

#include "dlg/localization/LanguageResProxy.h"
#include "localization/names/LanguageNames.h"
#include "localization/tests/LocalizationTestSupport.h"
#include "shell/seams/LocalizationSeam.h"

namespace localization_test {
namespace {

// One spelling with the answers of both lookups, so that a name may pass as a folder and still
// have no number, as "Simple Chinese" does.
struct NameCase {
    const char* name;
    bool folder;
    int number;
};

// Folder names ignore case; numbers take the table's spelling only.
const NameCase kNames[] = {
    {"czech", true, 9},
    {"english", true, 1},
    {"simple chinese", true, 14},
    {"traditional chinese", true, 15},
    {"Simple Chinese", true, 0},
    {"ENGLISH", true, 0},
    {"French", true, 0},
    {"simple-chinese", false, 0},
    {"simplechinese", false, 0},
    {"english_extra", false, 0},
    {"old english", false, 0},
    {"english\\", false, 0},
    {"Localized/english", false, 0},
    {" english", false, 0},
    {"", false, 0},
    {"klingon", false, 0},
};

TEST(LanguageNamesTest, FolderNamesIgnoreCaseAndNumbersTakeTheExactName)
{
    for (const NameCase& c : kNames) {
        EXPECT_EQ(IsLanguageFolderName(c.name), c.folder) << c.name;
        EXPECT_EQ(LanguageNameToNumber(c.name), c.number) << c.name;
    }
}

// Numbers run from 1 to 15 in this order, so entry i has number i + 1 and 0 stays free for an
// unknown name.
TEST(LanguageNamesTest, EveryNameHasItsOwnNumber)
{
    const char* kByNumber[] = {"english",    "german", "french",    "italian",        "japanese",
                               "korean",     "polish", "russian",   "czech",          "spanish",
                               "portuguese", "dutch",  "hungarian", "simple chinese", "traditional chinese"};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(LanguageNameToNumber(kByNumber[i]), i + 1) << kByNumber[i];
        EXPECT_TRUE(IsLanguageFolderName(kByNumber[i])) << kByNumber[i];
    }
}

class LanguagePreferenceTest : public LocalizationPrefsTest {};

TEST_F(LanguagePreferenceTest, TheGameLanguageAsStoredOrEmpty)
{
    EXPECT_TRUE(GetLanguagePreference().empty());
    SetPref("Game Language", String("German"));
    EXPECT_EQ(GetLanguagePreference(), "German");
}

// The engine is started again at the end, so the fixture's teardown finds it as its setup left it.
TEST_F(LanguagePreferenceTest, WithoutPreferencesTheLanguageIsEmpty)
{
    StopEngine();
    EXPECT_TRUE(GetLanguagePreference().empty());
    StartEngine();
}

// The shell and the dialogs ask through the seam.
TEST_F(LanguagePreferenceTest, TheSeamAnswersFromTheTable)
{
    // "Polish" gives 0 where "polish" gives 7, so the seam keeps the exact-case rule. "dlc1" is a
    // localization's folder and not a language.
    LocalizationSeam& seam = LocalizationSeam::Get();
    EXPECT_TRUE(seam.IsLanguageFolderName("Traditional Chinese"));
    EXPECT_FALSE(seam.IsLanguageFolderName("dlc1"));
    EXPECT_EQ(seam.LanguageNameToNumber("polish"), 7);
    EXPECT_EQ(seam.LanguageNameToNumber("Polish"), 0);
    SetPref("Game Language", String("french"));
    EXPECT_EQ(seam.GetLanguagePreference(), "french");
    EXPECT_EQ(seam.GetLanguageResProxyDescription(), GetMetaClassDescription<LanguageResProxy>());
}

} // namespace
} // namespace localization_test
