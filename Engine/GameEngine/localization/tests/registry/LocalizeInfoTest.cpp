/*
 * Checks the 32-bit tag itself: language in the low byte, 24 localization bits above it, and the
 * score of a variant against a request.
 */
#include <gtest/gtest.h>

#include "dlg/localization/LocalizeInfo.h"

namespace localization_test {
namespace {

struct ScoreCase {
    uint32_t variant;
    uint32_t requested;
    int score;
};

// A fitting variant scores 1 plus one for each of its localizations. One localization that was not
// requested, or another language, makes it 0: 0x301 against 0x301 gives 3, against 0x101 it gives
// 0.
const ScoreCase kScores[] = {
    {0x101, 0x301, 2}, // its one localization is requested
    {0x101, 0x201, 0}, // its localization is not requested
    {0x001, 0x301, 1}, // no localization fits any request
    {0x001, 0x201, 1},           {0x301, 0x301, 3}, {0x301, 0x101, 0}, {0x102, 0x101, 0}, // another language
    {0x000, 0x000, 1}, // no known language asked, none given
    {0x80000001, 0xFFFFFF01, 2},
};

TEST(LocalizeInfoTest, ScoreCountsTheRequestedLocalizationsOfTheRightLanguage)
{
    for (const ScoreCase& c : kScores)
        EXPECT_EQ(LocalizeInfo(c.variant).Score(LocalizeInfo(c.requested)), c.score)
            << std::hex << c.variant << " against " << c.requested;
}

// 0x80000305 holds language 5 and the indices 0, 1 and 23. Only the low byte changes, from 05 to
// 0C.
TEST(LocalizeInfoTest, SetLanguageKeepsTheLocalizations)
{
    LocalizeInfo info;
    EXPECT_EQ(info.GetWord(), 0u);
    info = 0x80000305u;
    info.SetLanguage(12);
    EXPECT_EQ(info.GetWord(), 0x8000030Cu);
    EXPECT_EQ(info.GetLanguage(), 12);
    EXPECT_TRUE(info.HasLocalization(23));
    EXPECT_TRUE(info.HasLocalization(1));
    EXPECT_FALSE(info.HasLocalization(2));
}

TEST(LocalizeInfoTest, AnIndexOutsideTheTwentyFourSetsNothing)
{
    LocalizeInfo info(3);
    // Unchecked, -1 would hit bit 7, inside the language byte, and 24 would shift past the word.
    for (int index : {-1, 24, 31, 32, 1000})
        info.SetLocalization(index);
    EXPECT_EQ(info.GetWord(), 3u);
    EXPECT_FALSE(info.HasLocalization(24));
    info.SetLocalization(0);
    EXPECT_EQ(info.GetWord(), 0x103u);
}

} // namespace
} // namespace localization_test
