// Agent functions of the agent's frame: its axes, facing a point at once or
// turning toward it over frames, and points and directions carried between
// the agent's frame and the world.

#include <algorithm>
#include <cmath>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "lua.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/agent/AgentTransformFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kRadiansToDegrees = 57.29578f;

Node* RootNode(const Ptr<Agent>& agent)
{
    return agent ? agent->GetNode() : nullptr;
}

// An axis turned by the local rotation, or by the world one when the call
// passes exactly two arguments and the second is true.
int PushAxis(lua_State* L, const Vector3& axis)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool world = frame.ArgCount() == 2 && frame.Bool(2);
    frame.Clear();
    if (Node* node = RootNode(agent))
        ScriptManager::PushVector3(L,
                                   (world ? node->GetWorldTransform() : node->GetLocalTransform()).mRot.Rotate(axis));
    else
        lua_pushnil(L);
    return frame.Return();
}

// A point or direction of argument 2 mapped by the agent's world transform.
template <class Map>
int PushMapped(lua_State* L, Map map)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 value = frame.StoredVector3(2, ScriptNumbers::kAny);
    frame.Clear();
    if (Node* node = frame.Refused() ? nullptr : RootNode(agent))
        ScriptManager::PushVector3(L, map(node->GetWorldTransform(), value));
    else
        lua_pushnil(L);
    return frame.Return();
}

} // namespace

int AgentGetForwardVec(lua_State* L)
{
    return PushAxis(L, Vector3(0.0f, 0.0f, 1.0f));
}

int AgentGetRightVec(lua_State* L)
{
    return PushAxis(L, Vector3(-1.0f, 0.0f, 0.0f));
}

int AgentFacePos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 target = frame.StoredVector3(2, ScriptNumbers::kAny);
    frame.Clear();
    if (Node* node = frame.Refused() ? nullptr : RootNode(agent))
        node->LookAt(target);
    return frame.Return();
}

// One frame's share of a turn about the up axis toward the point: at most
// the rate times this frame's time; true once the rest of the turn fitted
// into that step. The height of the point plays no part.
int AgentTurnTowards(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const float rate = frame.StoredNumber(2, ScriptNumbers::kAny) * kDegreesToRadians;
    const Vector3 target = frame.StoredVector3(3, ScriptNumbers::kAny);
    frame.Clear();
    Node* node = frame.Refused() ? nullptr : RootNode(agent);
    bool faces = false;
    if (node) {
        const Transform& world = node->GetWorldTransform();
        const Vector3 direction = world.InverseTransformPoint(target);
        const float yaw = std::atan2(direction.x, direction.z);
        const float step = rate * GameEngine::GetFrameTimer().GetFrameTime();
        faces = step > std::fabs(yaw);
        const float turn = faces ? yaw : (yaw > 0.0f ? step : (yaw < 0.0f ? -step : 0.0f));
        Quaternion rotation;
        rotation.SetEuler(0.0f, turn, 0.0f);
        node->SetLocalRotation(node->GetLocalTransform().mRot * rotation);
    }
    lua_pushboolean(L, faces);
    return frame.Return();
}

int AgentLocalToWorld(lua_State* L)
{
    return PushMapped(L, [](const Transform& world, const Vector3& p) { return world.TransformPoint(p); });
}

int AgentWorldToLocal(lua_State* L)
{
    return PushMapped(L, [](const Transform& world, const Vector3& p) { return world.InverseTransformPoint(p); });
}

int AgentRotateToWorld(lua_State* L)
{
    return PushMapped(L, [](const Transform& world, const Vector3& d) { return world.mRot.Rotate(d); });
}

int AgentRotateToLocal(lua_State* L)
{
    return PushMapped(L, [](const Transform& world, const Vector3& d) { return world.mRot.Conjugate().Rotate(d); });
}

// The point's direction seen from the agent (moved by the offset): the turn
// to it about the up axis and the angle above (negative) or below it.
int AgentGetAnglesTo(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 target = frame.StoredVector3(2, ScriptNumbers::kAny);
    const Vector3 offset = frame.ArgCount() > 2 ? frame.StoredVector3(3, ScriptNumbers::kAny) : Vector3(0, 0, 0);
    frame.Clear();
    float horizontal = 0.0f;
    float vertical = 0.0f;
    if (Node* node = frame.Refused() ? nullptr : RootNode(agent)) {
        const Transform& world = node->GetWorldTransform();
        Vector3 d = world.mRot.Conjugate().Rotate(target - (world.mTrans + offset));
        const float length = d.Length();
        if (length > 1e-20f)
            d = d / length;
        horizontal = std::atan2(d.x, d.z) * kRadiansToDegrees;
        // A unit vector's y may pass 1 by a rounding step.
        vertical = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadiansToDegrees;
    }
    lua_pushnumber(L, horizontal);
    lua_pushnumber(L, vertical);
    return frame.Return();
}

int AgentDistanceToAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> first = GetAgentFromLuaArg(L, 1);
    const Ptr<Agent> second = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    Node* a = RootNode(first);
    Node* b = RootNode(second);
    lua_pushnumber(L, a && b ? (a->GetWorldTransform().mTrans - b->GetWorldTransform().mTrans).Length() : 0.0f);
    return frame.Return();
}
