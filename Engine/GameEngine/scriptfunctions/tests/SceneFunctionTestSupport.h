#pragma once

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "scene/SceneSeams.h"
#include "scene/tests/SceneTestSupport.h"
#include "script/ScriptManager.h"

namespace scenefn_test {

using Names = std::vector<std::string>;
using scene_test::Line;
using scene_test::Lines;

// Scenes in the cache of an engine object, a live script state with every
// registered function, and a global `log` that the game code under test
// fills through Note(text). Scene steps run only when a test calls them.
class SceneFunctionTest : public scene_test::SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        // Agent tables are known for what they are.
        InstallSceneSeams();
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        ASSERT_EQ(Run("log = {}\n"
                      "function Note(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                      "  log[#log + 1] = table.concat(parts, ' ')\n"
                      "end"),
                  "");
        mCapture.Clear();
    }

    void TearDown() override
    {
        ScriptManager::Shutdown();
        SceneTestBase::TearDown();
    }

    static lua_State* L() { return ScriptManager::GetState(); }

    // Runs a chunk on the main state; its error text, or "" when it ran.
    static std::string Run(const std::string& chunk)
    {
        std::string error;
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 0, 0) != 0) {
            const char* text = lua_tostring(L(), -1);
            error = text ? text : "(no message)";
        }
        lua_settop(L(), 0);
        return error;
    }

    // The global `log`, emptied.
    static Names TakeLog()
    {
        Names entries;
        lua_getfield(L(), LUA_GLOBALSINDEX, "log");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            entries.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_settop(L(), 0);
        EXPECT_EQ(Run("log = {}"), "");
        return entries;
    }

    // Runs the chunk and gives what it noted.
    static Names Noted(const std::string& chunk)
    {
        EXPECT_EQ(Run(chunk), "") << chunk;
        return TakeLog();
    }

    // Captured lines on one channel.
    Lines LinesOn(const std::string& channel) const
    {
        Lines lines;
        for (const Line& line : CapturedLines())
            if (line.channel == channel)
                lines.push_back(line);
        return lines;
    }
};

} // namespace scenefn_test
