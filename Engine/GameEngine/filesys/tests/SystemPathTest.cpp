#include "filesys/SystemPath.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/PosixFileSystem.h"

// Console lines name files as the system spells them.
TEST(SystemPathTest, SpellsEnginePathsTheSystemsWay)
{
    const struct {
        std::string engine, shown;
    } cases[] = {
        {"\\home\\ada\\.local\\share\\Corvane Games\\game\\prefs.prop",
         "/home/ada/.local/share/Corvane Games/game/prefs.prop"},
        {"Pack\\data\\", "Pack/data/"},
        {"prefs.prop", "prefs.prop"},
        {"", ""},
        // A backslash that is part of a host folder's name is shown as it is.
        {PosixFileSystem::ToEngineFolder("/games/My\\Games/") + "x.prop", "/games/My\\Games/x.prop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemPath(String(c.engine.c_str())).ToStdString(), c.shown) << c.engine;
}
