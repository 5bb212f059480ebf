// Script functions that store agents' present state as their scenes' start
// values, and put agents back into them.

#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Argument 3 picks one part (1 or 2); anything else, or none, means all.
int SceneCaptureAgentInfo(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    const int part = frame.Int(3);
    frame.Clear();
    if (scene && agent)
        scene->CaptureAgentInfo(agent, part == 1 || part == 2 ? static_cast<uint32_t>(part) : Scene::kCaptureAll);
    return frame.Return();
}

int SceneRestoreAllAgents(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    if (scene)
        scene->RestoreAllAgents(Scene::kCaptureAll);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneCaptureAgentInfo(sGroup, &SceneCaptureAgentInfo, "SceneCaptureAgentInfo");
ScriptBindingEntry sSceneRestoreAllAgents(sGroup, &SceneRestoreAllAgents, "SceneRestoreAllAgents");

} // namespace
