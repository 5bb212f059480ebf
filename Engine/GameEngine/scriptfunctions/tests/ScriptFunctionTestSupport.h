#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/requests/SceneRequests.h"
#include "scene/Scene.h"
#include "scene/tests/AgentTestSupport.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/tests/ScriptTestSupport.h"

namespace scriptfunctions_test {

using script_test::Line;
using script_test::Lines;

// The names of a group's entries in the order they were made: each new
// entry goes to the head of its group's list.
inline std::vector<std::string> PublishedOrder(ScriptBindingGroupId group)
{
    std::vector<std::string> names;
    for (const ScriptBindingEntry* e = GetScriptBindingGroup(group).mpHead; e; e = e->mpNext)
        names.insert(names.begin(), e->mpName);
    return names;
}

// A built main state holding every registered script function, with scenes
// and agents available; the console is captured. Scripts run as script
// threads, as the game runs them; Update is one script update's thread step.
class ScriptFunctionTest : public script_test::ScriptTest {
protected:
    // Every library of the engine, the scenes' types and module rows with them.
    EngineInstallWithTypes<EngineLibrary::eScene> mSceneInstall;

    void TearDown() override
    {
        lua_settop(L(), 0);
        Scene::RemoveAll();
        ClearPendingSceneRequests();
        script_test::ScriptTest::TearDown();
    }

    // Runs the chunk as a new script thread until it first yields or ends;
    // true when it compiled.
    bool Start(const std::string& chunk)
    {
        const Ptr<ScriptObject> thread = ScriptManager::StartThreadFromText(String(chunk));
        return static_cast<bool>(thread);
    }

    // One script update's thread steps with a frame of `delta` seconds.
    void Update(float delta = 1.0f / 30.0f)
    {
        ScriptManager::UpdateThreads(delta);
        ScriptManager::ReapDeadThreads();
    }

    // The results of an expression list evaluated inside a script thread,
    // each through tostring; "error: ..." when the chunk failed.
    std::vector<std::string> Results(const std::string& expressions)
    {
        Run("__out = nil");
        Start("local function pack(...) return {n = select('#', ...), ...} end\n"
              "__out = pack(" +
              expressions + ")");
        std::vector<std::string> results;
        lua_getfield(L(), LUA_GLOBALSINDEX, "__out");
        if (!lua_istable(L(), -1)) {
            lua_pop(L(), 1);
            return {"(did not finish)"};
        }
        lua_getfield(L(), -1, "n");
        const int n = static_cast<int>(lua_tonumber(L(), -1));
        lua_pop(L(), 1);
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L(), -1, i);
            lua_getfield(L(), LUA_GLOBALSINDEX, "tostring");
            lua_insert(L(), -2);
            lua_call(L(), 1, 1);
            results.emplace_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return results;
    }

    // A loaded scene in the cache under its name; the cache owns it.
    Scene& NewScene(const char* name)
    {
        auto* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
        scene->SetName(name);
        mpEngine->mObjCache.AddObject<Scene>(name, scene);
        return *scene;
    }
};

} // namespace scriptfunctions_test
