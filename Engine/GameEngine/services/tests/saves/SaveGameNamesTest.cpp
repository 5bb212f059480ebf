// Save names: a plain file name in the user-data folder, and the numbered
// names of incremental saves.

#include <gtest/gtest.h>

#include <set>

#include "services/saves/SaveGame.h"

namespace services_test {
namespace {

TEST(SaveGameNamesTest, ASaveIsAPlainFileNameWithTheSaveExtension)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"slot", "slot.save"},
        {"saves\\first.txt", "first.save"},
        {"a/b\\c/d.save", "d.save"},
        {"..\\..\\up", "up.save"},
        {"../x.save", "x.save"},
        {"", ""},
        {"folder\\", ""},
        {"v1.2", "v1.save"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveGame::SaveFileName(c.name).ToStdString(), c.file) << c.name;
}

// A number already on the asked name is taken off before the search, and letter case does not
// matter when bases are compared. The gap at 02 is not filled: 03 is the highest, so 04 follows.
TEST(SaveGameNamesTest, IncrementalNamesFollowTheHighestNumberOfTheirBase)
{
    // Entries that must not count for "Chapter 1": a longer base, a number that is no number,
    // another base and another extension. Counting "05.prop" would give 06.
    const std::set<String> existing = {"chapter 1 - 01.save", "chapter 1 - 03.save", "chapter 10 - 07.save",
                                       "chapter 1 - x.save",  "other - 09.save",     "chapter 1 - 05.prop"};
    const struct {
        const char* name;
        const char* next;
    } cases[] = {
        {"Chapter 1", "Chapter 1 - 04.save"},
        {"Chapter 1 - 03", "Chapter 1 - 04.save"},
        {"saves/Chapter 1 - 01.save", "Chapter 1 - 04.save"},
        {"Chapter 10", "Chapter 10 - 08.save"},
        {"Chapter 2", "Chapter 2 - 01.save"},
        {"", ""},
        {" - 04", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveGame::NextIncrementalName(c.name, existing).ToStdString(), c.next) << c.name;
    // Two digits are the least width, not a limit.
    EXPECT_EQ(SaveGame::NextIncrementalName("big", {"big - 99.save"}).ToStdString(), "big - 100.save");
    // A number too large for an int is held at 2147483647, and adding one must not wrap it round.
    EXPECT_EQ(SaveGame::NextIncrementalName("huge", {"huge - 99999999999999999999.save"}).ToStdString(),
              "huge - 2147483647.save");
}

} // namespace
} // namespace services_test
