// SceneGetCamera: the agent of a scene's active camera.

#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Nil without a scene or an active camera; no result at all for a camera
// whose agent is gone.
int SceneGetCamera(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    Camera* camera = scene ? scene->GetActiveCamera() : nullptr;
    if (!camera) {
        lua_pushnil(L);
        return frame.Return();
    }
    if (const Ptr<Agent> agent = camera->GetAgent())
        PushAgentToLua(L, agent);
    return frame.Return();
}

ScriptBindingEntry sSceneGetCamera(GetScriptBindingGroup(eScriptGroupScene), &SceneGetCamera, "SceneGetCamera");

} // namespace
