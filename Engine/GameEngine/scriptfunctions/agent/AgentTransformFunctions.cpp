// Agent functions of where an agent is and how it is turned, locally and in
// the world, its root node or one of its bones; the group's transform
// entries are registered here in their published order.

#include "scriptfunctions/agent/AgentTransformFunctions.h"

#include "animation/skeleton/SkeletonInstance.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "lua.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kRadiansToDegrees = 57.29578f;

// The agent's root node, or the node of its skeleton's bone of that name
// (null, with the line, when there is no such bone).
Node* NamedNode(Agent& agent, const String& name)
{
    if (name.empty())
        return agent.GetNode();
    SkeletonInstance* skeleton = SkeletonInstance::Find(agent);
    if (SklNodeData* bone = skeleton ? skeleton->FindNodeData(Symbol(name)) : nullptr)
        if (Node* node = bone->mpNode.get())
            return node;
    ScriptConsoleWrite(0, "ScriptError", "Unable to find node named \"" + name + "\"\n");
    return nullptr;
}

Quaternion FromEulerDegrees(const Vector3& degrees)
{
    Quaternion q;
    q.SetEuler(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians);
    return q;
}

void PushEulerDegrees(lua_State* L, const Quaternion& rotation)
{
    Vector3 angles;
    rotation.GetEuler(angles.x, angles.y, angles.z);
    ScriptManager::PushVector3(L, angles * kRadiansToDegrees);
}

// local := local x R, R the (unnormalised) axis turned by the angle and
// then normalised, so a longer axis does not change the angle but a zero
// one gives no turn.
void TurnLocally(Node& node, const Vector3& axis, float degrees)
{
    node.SetLocalRotation(node.GetLocalTransform().mRot * Quaternion(axis, degrees * kDegreesToRadians));
}

// A value of the root node, or of the bone named by argument `nameIndex`
// (0: the root always), pushed by `push`; nil for a missing agent or bone.
template <class Push>
int PushOfNode(lua_State* L, int nameIndex, Push push)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String name = nameIndex > 0 ? frame.Text(nameIndex) : String();
    frame.Clear();
    if (Node* node = agent ? NamedNode(*agent, name) : nullptr)
        push(L, *node);
    else
        lua_pushnil(L);
    return frame.Return();
}

// Argument 2 read by `read` (its refusal changes nothing) and given to
// `apply` with the root node, or the bone named by argument `nameIndex`.
template <class Read, class Apply>
int ApplyToNode(lua_State* L, int nameIndex, Read read, Apply apply)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String name = nameIndex > 0 ? frame.Text(nameIndex) : String();
    const auto value = read(frame);
    frame.Clear();
    if (Node* node = agent && !frame.Refused() ? NamedNode(*agent, name) : nullptr)
        apply(*node, value);
    return frame.Return();
}

Vector3 ReadVector(const ScriptFunctionFrame& frame)
{
    return frame.StoredVector3(2, ScriptNumbers::kAny);
}

Quaternion ReadQuaternion(const ScriptFunctionFrame& frame)
{
    return frame.StoredQuaternion(2, ScriptNumbers::kRotationComponent);
}

Quaternion ReadEulerDegrees(const ScriptFunctionFrame& frame)
{
    return FromEulerDegrees(ReadVector(frame));
}

} // namespace

int AgentGetPos(lua_State* L)
{
    return PushOfNode(
        L, 2, [](lua_State* state, Node& node) { ScriptManager::PushVector3(state, node.GetLocalTransform().mTrans); });
}

// A position that cannot be read is (0, 0, 0): the agent goes to its
// parent's origin.
int AgentSetPos(lua_State* L)
{
    return ApplyToNode(L, 0, ReadVector, [](Node& node, const Vector3& p) { node.SetLocalPosition(p); });
}

int AgentGetRot(lua_State* L)
{
    return PushOfNode(L, 2,
                      [](lua_State* state, Node& node) { PushEulerDegrees(state, node.GetLocalTransform().mRot); });
}

int AgentGetQuat(lua_State* L)
{
    return PushOfNode(L, 2, [](lua_State* state, Node& node) {
        ScriptManager::PushQuaternion(state, node.GetLocalTransform().mRot);
    });
}

int AgentSetRot(lua_State* L)
{
    return ApplyToNode(L, 3, ReadEulerDegrees, [](Node& node, const Quaternion& q) { node.SetLocalRotation(q); });
}

// The quaternion is stored as it is, not normalised.
int AgentSetRotFromQuat(lua_State* L)
{
    return ApplyToNode(L, 3, ReadQuaternion, [](Node& node, const Quaternion& q) { node.SetLocalRotation(q); });
}

int AgentIncYRot(lua_State* L)
{
    return ApplyToNode(
        L, 0, [](const ScriptFunctionFrame& frame) { return frame.StoredNumber(2, ScriptNumbers::kAny); },
        [](Node& node, float degrees) { TurnLocally(node, Vector3(0.0f, 1.0f, 0.0f), degrees); });
}

int AgentIncRot(lua_State* L)
{
    struct Turn {
        Vector3 mAxis;
        float mDegrees;
    };
    return ApplyToNode(
        L, 0,
        [](const ScriptFunctionFrame& frame) {
            const Vector3 axis = frame.StoredVector3(2, ScriptNumbers::kRotationComponent);
            return Turn{axis, frame.StoredNumber(3, ScriptNumbers::kAny)};
        },
        [](Node& node, const Turn& turn) { TurnLocally(node, turn.mAxis, turn.mDegrees); });
}

int AgentGetWorldRot(lua_State* L)
{
    return PushOfNode(L, 0,
                      [](lua_State* state, Node& node) { PushEulerDegrees(state, node.GetWorldTransform().mRot); });
}

int AgentGetWorldRotQuat(lua_State* L)
{
    return PushOfNode(L, 0, [](lua_State* state, Node& node) {
        ScriptManager::PushQuaternion(state, node.GetWorldTransform().mRot);
    });
}

int AgentSetWorldRot(lua_State* L)
{
    return ApplyToNode(L, 0, ReadEulerDegrees, [](Node& node, const Quaternion& q) { node.SetWorldRotation(q); });
}

int AgentSetWorldRotFromQuat(lua_State* L)
{
    return ApplyToNode(L, 0, ReadQuaternion, [](Node& node, const Quaternion& q) { node.SetWorldRotation(q); });
}

int AgentGetWorldPos(lua_State* L)
{
    return PushOfNode(
        L, 2, [](lua_State* state, Node& node) { ScriptManager::PushVector3(state, node.GetWorldTransform().mTrans); });
}

int AgentSetWorldPos(lua_State* L)
{
    return ApplyToNode(L, 0, ReadVector, [](Node& node, const Vector3& p) { node.SetWorldPosition(p); });
}

namespace {

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupAgent);

// Each entry goes to the head of its group: this file keeps the transform
// entries in the order they are made.
ScriptBindingEntry sAgentGetPos(sGroup, &AgentGetPos, "AgentGetPos");
ScriptBindingEntry sAgentSetPos(sGroup, &AgentSetPos, "AgentSetPos");
ScriptBindingEntry sAgentGetRot(sGroup, &AgentGetRot, "AgentGetRot");
ScriptBindingEntry sAgentGetQuat(sGroup, &AgentGetQuat, "AgentGetQuat");
ScriptBindingEntry sAgentSetRot(sGroup, &AgentSetRot, "AgentSetRot");
ScriptBindingEntry sAgentSetRotFromQuat(sGroup, &AgentSetRotFromQuat, "AgentSetRotFromQuat");
ScriptBindingEntry sAgentIncYRot(sGroup, &AgentIncYRot, "AgentIncYRot");
ScriptBindingEntry sAgentIncRot(sGroup, &AgentIncRot, "AgentIncRot");
ScriptBindingEntry sAgentGetForwardVec(sGroup, &AgentGetForwardVec, "AgentGetForwardVec");
ScriptBindingEntry sAgentGetRightVec(sGroup, &AgentGetRightVec, "AgentGetRightVec");
ScriptBindingEntry sAgentGetWorldRot(sGroup, &AgentGetWorldRot, "AgentGetWorldRot");
ScriptBindingEntry sAgentGetWorldRotQuat(sGroup, &AgentGetWorldRotQuat, "AgentGetWorldRotQuat");
ScriptBindingEntry sAgentSetWorldRot(sGroup, &AgentSetWorldRot, "AgentSetWorldRot");
ScriptBindingEntry sAgentSetWorldRotFromQuat(sGroup, &AgentSetWorldRotFromQuat, "AgentSetWorldRotFromQuat");
ScriptBindingEntry sAgentGetWorldPos(sGroup, &AgentGetWorldPos, "AgentGetWorldPos");
ScriptBindingEntry sAgentSetWorldPos(sGroup, &AgentSetWorldPos, "AgentSetWorldPos");
ScriptBindingEntry sAgentFacePos(sGroup, &AgentFacePos, "AgentFacePos");
ScriptBindingEntry sAgentTurnTowards(sGroup, &AgentTurnTowards, "AgentTurnTowards");
ScriptBindingEntry sAgentLocalToWorld(sGroup, &AgentLocalToWorld, "AgentLocalToWorld");
ScriptBindingEntry sAgentWorldToLocal(sGroup, &AgentWorldToLocal, "AgentWorldToLocal");
ScriptBindingEntry sAgentRotateToWorld(sGroup, &AgentRotateToWorld, "AgentRotateToWorld");
ScriptBindingEntry sAgentRotateToLocal(sGroup, &AgentRotateToLocal, "AgentRotateToLocal");
ScriptBindingEntry sAgentGetAnglesTo(sGroup, &AgentGetAnglesTo, "AgentGetAnglesTo");
ScriptBindingEntry sAgentDistanceToAgent(sGroup, &AgentDistanceToAgent, "AgentDistanceToAgent");

} // namespace
