#include "scene/requests/SceneScriptCalls.h"

#include "lua.h"

#include "scene/Scene.h"
#include "script/ScriptManager.h"

bool SceneScriptCalls::HasState()
{
    return ScriptManager::GetState() != nullptr;
}

void SceneScriptCalls::CollectGarbage()
{
    ScriptManager::CollectGarbage(1);
}

void SceneScriptCalls::ExecuteCommand(const String& text)
{
    ScriptManager::ExecuteCommand(text);
}

bool SceneScriptCalls::FunctionExists(const String& name)
{
    return ScriptManager::FunctionExists(name);
}

void SceneScriptCalls::CallFunctionWithScene(const String& name, Scene& scene)
{
    // Scripts hold scenes as cache records, never as the resource itself.
    ScriptManager::CallFunctionWithObjects(name, ScriptManager::GetHandleScriptObject(scene.GetHandle()), nullptr);
}

void SceneScriptCalls::CallFunctionWithText(const String& name, const String& text)
{
    const int ref = ScriptManager::ReferenceFunction(name);
    ScriptManager::CallReferenceWithString(ref, text);
    ScriptManager::ReleaseReference(ref);
}

void SceneScriptCalls::CallFunctionWithAgents(const String& name, Agent* first, Agent* second)
{
    // Passed as temporaries, which the call lets go of before it runs: an
    // agent destroyed by the function takes its script object with it.
    ScriptManager::CallFunctionWithObjects(name, ScriptManager::GetAgentScriptObject(first),
                                           second ? ScriptManager::GetAgentScriptObject(second) : Ptr<ScriptObject>());
}

void SceneScriptCalls::ExecuteFunction(const String& name)
{
    ScriptManager::ExecuteFunction(name);
}

void SceneScriptCalls::CallGlobalWithText(const String& name, const String& text)
{
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    const int top = lua_gettop(L);
    ScriptManager::PushGlobal(L, name.c_str());
    lua_pushlstring(L, text.c_str(), text.size());
    ScriptManager::CallOnStack(L, top + 1);
    lua_settop(L, top);
}
