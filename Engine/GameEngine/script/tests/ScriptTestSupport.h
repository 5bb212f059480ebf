#pragma once

#include <gtest/gtest.h>

#include <string>

#include "filesys/tests/MountedFolderTest.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/ResourceRegistrations.h"
#include "script/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace script_test {

// A built main state over a mounted temporary folder, the console captured.
// Every test leaves the runtime shut down and the collector running.
class ScriptTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        MetaClassDescription::RegisterAll();
        RegisterResourceTypes();
        RegisterPropertySetTypes();
        MountFolder();
        ScriptManager::sHooks = {};
        ASSERT_TRUE(ScriptManager::Initialize());
        mCapture.Clear();
    }

    void TearDown() override
    {
        ScriptManager::Shutdown();
        ScriptManager::SetPreferences(nullptr);
        ScriptManager::CollectGarbage(200);
        ScriptManager::SetClock({});
        ScriptManager::sHooks = {};
        EXPECT_EQ(ScriptManager::sLuaInMainHeap, 0);
        UnmountFolder();
    }

    lua_State* L() const { return ScriptManager::GetState(); }

    // Runs a chunk on the main state; its error text, or "" when it ran.
    std::string Run(const std::string& chunk)
    {
        lua_State* state = L();
        std::string error;
        if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
            const char* text = lua_tostring(state, -1);
            error = text ? text : "(no message)";
        }
        lua_settop(state, 0);
        return error;
    }

    // tostring of an expression's value.
    std::string Eval(const std::string& expression)
    {
        const std::string error = Run("__result = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        lua_getfield(L(), LUA_GLOBALSINDEX, "__result");
        std::string result = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "(nil)";
        lua_pop(L(), 1);
        return result;
    }

    void WriteScript(const std::string& name, const std::string& text) { mDir.WriteFile(name, text); }

    velmora_test::ConsoleCapture mCapture;
};

using Line = velmora_test::ConsoleLine;
using Lines = std::vector<velmora_test::ConsoleLine>;

} // namespace script_test
