#include "scene/requests/SceneScriptCalls.h"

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

// The runtime cannot look up or call script functions yet: no callback is
// found, so none is called.
bool SceneScriptCalls::FunctionExists(const String&)
{
    return false;
}

void SceneScriptCalls::CallFunctionWithScene(const String&, Scene&) {}

void SceneScriptCalls::CallFunctionWithText(const String&, const String&) {}
