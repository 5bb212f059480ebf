#pragma once

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "SceneTestSupport.h"
#include "script/ScriptManager.h"

namespace scene_test {

// Scenes in the cache of an engine object over a live script state, with a
// global `log` that the game code under test fills through Note(...): its
// arguments as text, joined by spaces.
class SceneScriptTestBase : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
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

    // The global `log`; the stack is left as it was.
    static std::vector<std::string> Log()
    {
        std::vector<std::string> entries;
        lua_getfield(L(), LUA_GLOBALSINDEX, "log");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            entries.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return entries;
    }

    // The global `log`, emptied.
    static std::vector<std::string> TakeLog()
    {
        std::vector<std::string> entries = Log();
        EXPECT_EQ(Run("log = {}"), "");
        return entries;
    }
};

} // namespace scene_test
