// Agent functions of the screen: the agent under a screen position, agents
// projected by their scene's camera, and selection boxes (the agent's
// Selectable box in its own space) against the camera and each other.

#include "core/math/BoundingBox.h"
#include "core/math/Rect.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "render/device/RenderDevice.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/nodes/Node.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/Scene.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "shell/window/GameWindow.h"

namespace {

// Client pixels of a normalised screen position: of the letterboxed viewport
// while the aspect is forced, else of the whole client area.
WindowPoint ScreenToClientPixels(const Vector2& position)
{
    if (!RenderDevice::State().mForceAspect)
        return GameWindow::NormalizedToClient(position);
    Rect viewport;
    RenderDevice::GetViewportRect(viewport);
    WindowPoint point;
    point.x = GameWindow::TruncateToPixel(float(viewport.left) + position.x * float(viewport.Width()));
    point.y = GameWindow::TruncateToPixel(float(viewport.top) + position.y * float(viewport.Height()));
    return point;
}

// Game-selectable agents only unless a second argument says otherwise; every
// scene unless a third names one.
int AgentAtScreenPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Vector2 position;
    if (frame.Has(1))
        ScriptManager::GetVector2Param(L, 1, position);
    const bool onlyGameSelectable = frame.Has(2) ? frame.Bool(2) : true;
    const Ptr<Scene> scene = frame.Has(3) ? GetSceneFromLuaArg(L, 3) : Ptr<Scene>();
    frame.Clear();
    const WindowPoint pixel = ScreenToClientPixels(position);
    PushAgentToLua(L, Ptr<Agent>(GameWindow::PickSelectable(pixel.x, pixel.y, onlyGameSelectable, scene.get())));
    return frame.Return();
}

// The agent's selection box; null without one.
const BoundingBox* SelectionBoxOf(Agent& agent)
{
    Node* node = agent.GetNode();
    Selectable* selectable = node ? node->GetObjData<Selectable>(Symbol(), false) : nullptr;
    return selectable ? &selectable->mBoundingBox : nullptr;
}

Vector3 CentreOf(const BoundingBox& box)
{
    return (box.mMin + box.mMax) * 0.5f;
}

// The world point projected by the agent's scene camera; (0, 0, 0) without one.
void PushScreenPos(lua_State* L, Agent& agent, const Vector3& world)
{
    Camera* camera = agent.GetCamera();
    ScriptManager::PushVector3(L, camera ? camera->WorldToScreen(world) : Vector3());
}

// Nil for a missing agent.
int AgentGetScreenPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (!agent)
        lua_pushnil(L);
    else
        PushScreenPos(L, *agent, agent->GetWorldPosition());
    return frame.Return();
}

// The selection box's centre, or the agent's position without a box.
int AgentGetSelectionScreenPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    if (!agent) {
        lua_pushnil(L);
        return frame.Return();
    }
    const BoundingBox* box = SelectionBoxOf(*agent);
    PushScreenPos(L, *agent,
                  box ? agent->GetWorldTransform().TransformPoint(CentreOf(*box)) : agent->GetWorldPosition());
    return frame.Return();
}

int AgentIsOnScreen(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    Camera* camera = agent ? agent->GetCamera() : nullptr;
    const BoundingBox* box = camera ? SelectionBoxOf(*agent) : nullptr;
    lua_pushboolean(L,
                    box && camera->IsBoundingBoxVisible(*box, agent->GetWorldTransform(), Vector3(1.0f, 1.0f, 1.0f)));
    return frame.Return();
}

// 1 without a camera or agent.
int AgentGetPixelScale(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    frame.Clear();
    Camera* camera = agent ? agent->GetCamera() : nullptr;
    lua_pushnumber(L, camera ? camera->GetPixelScale(agent->GetWorldPosition()) : 1.0f);
    return frame.Return();
}

// In the agent's own space unless a call of exactly two arguments asks for the world.
int AgentGetSelectionCenter(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool world = frame.ArgCount() == 2 && frame.Bool(2);
    frame.Clear();
    const BoundingBox* box = agent ? SelectionBoxOf(*agent) : nullptr;
    if (!box) {
        lua_pushnil(L);
        return frame.Return();
    }
    const Vector3 centre = CentreOf(*box);
    ScriptManager::PushVector3(L, world ? agent->GetWorldTransform().TransformPoint(centre) : centre);
    return frame.Return();
}

// Bits 0, 1 and 2 of the index pick the minimum x, y and z (the maximum when
// clear). A missing agent gives nil, as the group's other getters do.
int AgentGetCorner(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const int index = frame.Int(2);
    frame.Clear();
    if (!agent) {
        lua_pushnil(L);
        return frame.Return();
    }
    Vector3 corner;
    if (const BoundingBox* box = SelectionBoxOf(*agent)) {
        corner.x = (index & 1) ? box->mMin.x : box->mMax.x;
        corner.y = (index & 2) ? box->mMin.y : box->mMax.y;
        corner.z = (index & 4) ? box->mMin.z : box->mMax.z;
    }
    ScriptManager::PushVector3(L, corner);
    return frame.Return();
}

// Both agents' selection boxes placed in the world; false when either is missing.
template <bool (*kTest)(const BoundingBox&, const Transform&, const BoundingBox&, const Transform&)>
int TestPlacedBoxes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> a = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> b = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    const BoundingBox* boxA = a ? SelectionBoxOf(*a) : nullptr;
    const BoundingBox* boxB = b ? SelectionBoxOf(*b) : nullptr;
    lua_pushboolean(L, boxA && boxB && kTest(*boxA, a->GetWorldTransform(), *boxB, b->GetWorldTransform()));
    return frame.Return();
}

bool Collide(const BoundingBox& a, const Transform& placeA, const BoundingBox& b, const Transform& placeB)
{
    return BoundingBox::CollideOriented(a, placeA, b, placeB);
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupAgent);
ScriptBindingEntry sAgentAtScreenPos(sGroup, &AgentAtScreenPos, "AgentAtScreenPos");
ScriptBindingEntry sAgentGetScreenPos(sGroup, &AgentGetScreenPos, "AgentGetScreenPos");
ScriptBindingEntry sAgentGetSelectionScreenPos(sGroup, &AgentGetSelectionScreenPos, "AgentGetSelectionScreenPos");
ScriptBindingEntry sAgentIsOnScreen(sGroup, &AgentIsOnScreen, "AgentIsOnScreen");
ScriptBindingEntry sAgentGetPixelScale(sGroup, &AgentGetPixelScale, "AgentGetPixelScale");
ScriptBindingEntry sAgentGetSelectionCenter(sGroup, &AgentGetSelectionCenter, "AgentGetSelectionCenter");
ScriptBindingEntry sAgentGetCorner(sGroup, &AgentGetCorner, "AgentGetCorner");
ScriptBindingEntry sAgentCollide(sGroup, &TestPlacedBoxes<&Collide>, "AgentCollide");
ScriptBindingEntry sAgentContaining(sGroup, &TestPlacedBoxes<&BoundingBox::ContainsOriented>, "AgentContaining");

} // namespace
