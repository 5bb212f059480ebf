/*
 * Checks how the active language and the enabled localizations become one 32-bit tag. The low byte
 * holds the language number, and the bit at 8 + index stands for the localization with that index
 * in the registry. Computing a tag also registers localizations the registry does not know yet, so
 * the registry is an input and an output, and its state carries over between computations. The
 * first cases compute tags directly; the last two go through LanguageDB, which keeps its tag
 * between calls.
 */
#include <gtest/gtest.h>

#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LocalizationRegistry.h"
#include "dlg/localization/LocalizeInfo.h"
#include "localization/tests/LocalizationTestSupport.h"

namespace localization_test {
namespace {

// A pack whose "Localized\" holds a language folder, two localizations (one
// named in mixed case), one that stays off, and a plain file.
class ActiveLocalizationsTest : public LocalizationPrefsTest {
protected:
    // The folders are written but not mounted here, so that a case can still change the disk
    // before it mounts them.
    void SetUp() override
    {
        LocalizationPrefsTest::SetUp();
        for (const char* folder : {"german", "dlc1", "DLC_Two", "unused"})
            mDir.WriteFile("pack/Localized/" + std::string(folder) + "/readme.txt", folder);
        mDir.WriteFile("pack/Localized/notes.txt", "");
        ShipGameWindowPrefs();
    }

    // The capture is cleared last, so the lines a case sees come from its own computations and not
    // from mounting or applying.
    void Start()
    {
        MountFolders();
        SetPref("Game Language", String("german"));
        GameEngine::ApplyLocalization(Set<String>{String("dlc1"), String("dlc_two")});
        mCapture.Clear();
    }

    // Starting from all ones shows that the computation replaces the whole word; a bit it failed
    // to reset would remain in the result.
    LocalizeInfo Active()
    {
        LocalizeInfo info(0xFFFFFFFFu);
        info.SetFromActiveLocalizations(mRegistry);
        return info;
    }

    LocalizationRegistry mRegistry;
};

// German is 2, index 0 gives bit 8 (0x100) and index 1 gives bit 9 (0x200), together 0x302. The
// folder DLC_Two is registered in lower case.
TEST_F(ActiveLocalizationsTest, TheLanguageByteAndOneBitPerEnabledLocalization)
{
    Start();
    // dlc1 and dlc_two registered in name order; german and the file give none.
    EXPECT_EQ(Active().GetWord(), 0x302u);
    EXPECT_EQ(mRegistry.GetIndex("dlc1"), 0);
    EXPECT_EQ(mRegistry.GetIndex("dlc_two"), 1);
    EXPECT_EQ(mRegistry.GetIndex("german"), -1);
    EXPECT_EQ(mRegistry.GetIndex("unused"), -1);
    EXPECT_EQ(mRegistry.mFlagIndexMap.size(), 2u);
    EXPECT_TRUE(mCapture.Lines().empty());
}

// a, b and c take 0 to 2, so dlc1 gets 3, which is bit 11 (0x800). dlc_two keeps 20, which is bit
// 28 (0x10000000).
TEST_F(ActiveLocalizationsTest, KnownLocalizationsTakeTheirRegisteredIndex)
{
    Start();
    mRegistry.Add("a");
    mRegistry.Add("b");
    mRegistry.Add("c");
    // Written by hand into both maps because Add would give the lowest free index. The two maps
    // must mirror each other.
    mRegistry.mFlagIndexMap[String("dlc_two")] = 20;
    mRegistry.mFlagIndexMapReverse[20] = String("dlc_two");
    EXPECT_EQ(Active().GetWord(), 0x10000802u);
    EXPECT_EQ(mRegistry.GetIndex("dlc1"), 3);
}

// The number lookup wants the exact spelling, so "German" gives 0 in the low byte while both
// localization bits stay.
TEST_F(ActiveLocalizationsTest, ALanguageInAnotherCaseIsLanguageZero)
{
    Start();
    SetPref("Game Language", String("German"));
    EXPECT_EQ(Active().GetWord(), 0x300u);
}

// With all the indices taken, neither localization can register and only the language 2 is left in
// the tag. Two localizations over two computations make four lines, and the registry is unchanged.
TEST_F(ActiveLocalizationsTest, AFullRegistryWarnsOncePerLocalizationAndComputation)
{
    Start();
    for (int i = 0; i < LocalizationRegistry::kMaxLocalizations; ++i)
        mRegistry.Add(String("other") + String(i));
    const LocalizationRegistry full = mRegistry;
    EXPECT_EQ(Active().GetWord(), 0x2u);
    EXPECT_EQ(Active().GetWord(), 0x2u);
    const std::string dlc1 =
        "Warning, unable to find registration for localization \"dlc1\" in the given localization registry";
    const std::string dlcTwo =
        "Warning, unable to find registration for localization \"dlc_two\" in the given localization registry";
    EXPECT_EQ(Lines(), (std::vector<std::string>{dlc1, dlcTwo, dlc1, dlcTwo}));
    EXPECT_EQ(mRegistry, full);
}

// The tree is removed before mounting, so the mounted content never has the folder. Traditional
// chinese is 15.
TEST_F(ActiveLocalizationsTest, WithoutALocalizedFolderOnlyTheLanguageIsSet)
{
    ASSERT_TRUE(PosixFileSystem::RemoveTree(mDir / "pack/Localized"));
    MountFolders();
    SetPref("Game Language", String("traditional chinese"));
    EXPECT_EQ(Active().GetWord(), 15u);
    EXPECT_TRUE(mRegistry.mFlagIndexMap.empty());
}

// The database keeps its tag between calls; each change to what the tag is
// made of must still reach it, as a fresh computation sees it.
TEST_F(ActiveLocalizationsTest, ADatabasesKeptTagFollowsEveryChangeItIsMadeOf)
{
    Start();
    LanguageDB db;
    // The registry is copied because a computation may add names to it, which would change the
    // database under test. The tag is asked for twice, so that both the call that may recompute it
    // and the call that may reuse it are compared.
    const auto expectFresh = [&](const char* after) {
        LocalizationRegistry registry = db.mRegistry;
        LocalizeInfo fresh;
        fresh.SetFromActiveLocalizations(registry);
        EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord(), fresh.GetWord()) << after;
        EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord(), fresh.GetWord()) << after << ", asked again";
    };
    expectFresh("the start");
    EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord(), 0x302u);
    SetPref("Game Language", String("French"));
    expectFresh("the language changed");
    GameEngine::ApplyLocalization(Set<String>{String("dlc_two")});
    expectFresh("a localization turned off");
    db.mRegistry.Clear();
    db.mRegistry.Add("first");
    expectFresh("the registry refilled");
    // The word is 0x200 both before and after the refill, as dlc_two has index 1 each time. Only
    // this check shows that the tag was computed again with the new registry.
    EXPECT_EQ(db.mRegistry.GetIndex("dlc_two"), 1);
    GameEngine::ApplyLocalization(Set<String>{String("dlc1"), String("dlc_two"), String("unused")});
    expectFresh("a localization turned on");
    // first holds index 0 but is not enabled, so bit 8 stays clear. The three enabled
    // localizations hold 1 to 3, which gives 0x200 + 0x400 + 0x800 = 0xE00.
    EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord() & ~LocalizeInfo::kLanguageMask, 0xE00u);
}

// A tag that left a localization out is not kept: each call warns again,
// as it did when every call computed it.
TEST_F(ActiveLocalizationsTest, ADatabaseWithAFullRegistryWarnsOnEveryCall)
{
    Start();
    LanguageDB db;
    for (int i = 0; i < LocalizationRegistry::kMaxLocalizations; ++i)
        db.mRegistry.Add(String("other") + String(i));
    EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord(), 0x2u);
    EXPECT_EQ(db.GetActiveLocalizeInfo().GetWord(), 0x2u);
    // Two localizations without an index, each warned about in both calls.
    EXPECT_EQ(Lines().size(), 4u);
}

} // namespace
} // namespace localization_test
