#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "script/loading/ScriptCipher.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "shell/GameEngine.h"
#include "support/ConsoleCapture.h"

namespace script_test {

// A built main state over a mounted temporary folder, with an engine object
// whose preferences ("prefs.prop" in its cache) start empty; the console is
// captured. Every test leaves the runtime shut down and the collector running.
class ScriptTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        MountFolder();
        mpEngine = std::make_unique<GameEngine>();
        mpPrefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", mpPrefs);
        mpEngine->mhPrefs = mpPrefs->GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        mCapture.Clear();
    }

    void TearDown() override
    {
        ScriptManager::Shutdown();
        ScriptManager::CollectGarbage(200);
        EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, 0);
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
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
    // Stores a script the way the game ships it: enciphered, under its
    // ".lenc" name.
    void WriteEncipheredScript(const std::string& name, const std::string& text)
    {
        std::string stored = text;
        ASSERT_TRUE(ScriptCipher::Encipher(stored.data(), stored.size()));
        mDir.WriteFile(ScriptCipher::EncipheredName(String(name.c_str())).c_str(), stored);
    }

    // Sets a text preference; the cache's note that the set changed is not kept.
    void SetPreference(const char* key, const char* value)
    {
        mpPrefs->SetKeyValue<String>(Symbol(key), String(value), true);
        mCapture.Clear();
    }

    // The libraries below the runtime; a test installs the runtime's own
    // seams when it reaches it through them.
    EngineInstallWithTypes<EngineLibrary::eShell> mEngineInstall;
    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<GameEngine> mpEngine;
    PropertySet* mpPrefs = nullptr; // owned by the engine's cache
};

using Line = velmora_test::ConsoleLine;
using Lines = std::vector<velmora_test::ConsoleLine>;

} // namespace script_test
