// Script functions that list the agents of a scene that players can select,
// and those of them a camera sees.

#include "core/math/Vector3.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/nodes/ObjOwner.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// The game-selectable agents of the scene in list order, hidden ones too
// unless a camera asks: then only those it sees.
void PushSelectableAgents(lua_State* L, const Scene* scene, Camera* camera)
{
    // Made before the scene test, so both callers return a table, an empty one without a scene.
    lua_createtable(L, 0, 0);
    if (!scene)
        return;
    int index = 0;
    // The list holds the selectables of more than one scene, so each is matched against the wanted
    // scene below.
    for (Selectable* selectable = Selectable::GetList().GetHead(); selectable;
         selectable = Selectable::List::Next(selectable)) {
        Agent* agent = selectable->GetAgent();
        if (!selectable->mbGameSelectable || !agent || agent->GetScene() != scene)
            continue;
        // The hidden test comes first and spares the box test for agents that could not be listed
        // anyway.
        if (camera) {
            if (agent->IsHidden())
                continue;
            // The selectable's box is placed by the agent's world transform, so the test follows
            // the agent as it moves.
            if (!camera->IsBoundingBoxVisible(selectable->mBoundingBox, agent->GetWorldTransform(),
                                              Vector3(1.0f, 1.0f, 1.0f)))
                continue;
        }
        PushAgentToLua(L, Ptr<Agent>(agent));
        // The index goes up only for agents that passed each test, so the keys run from 1 without
        // holes.
        lua_rawseti(L, -2, ++index);
    }
}

int SceneGetSelectableAgents(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    frame.Clear();
    // The null camera turns off the visibility tests, so hidden agents are listed as well.
    PushSelectableAgents(L, scene.get(), nullptr);
    return frame.Return();
}

int SceneGetSelectableAgentsInCamera(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    const Ptr<Agent> cameraAgent = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    Camera* camera = cameraAgent ? Camera::GetAgentCamera(*cameraAgent) : nullptr;
    // A null camera would mean no filter to PushSelectableAgents. The scene is therefore withheld
    // too, so an agent without a camera gives an empty table, not every selectable agent.
    PushSelectableAgents(L, camera ? scene.get() : nullptr, camera);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupScene);
ScriptBindingEntry sSceneGetSelectableAgents(sGroup, &SceneGetSelectableAgents, "SceneGetSelectableAgents");
ScriptBindingEntry sSceneGetSelectableAgentsInCamera(sGroup, &SceneGetSelectableAgentsInCamera,
                                                     "SceneGetSelectableAgentsInCamera");

} // namespace
