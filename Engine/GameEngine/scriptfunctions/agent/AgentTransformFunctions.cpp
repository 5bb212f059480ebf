// Agent functions of where an agent is: its local position, or a bone's.

#include "animation/skeleton/SkeletonInstance.h"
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

int AgentGetPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const String name = frame.Text(2);
    frame.Clear();
    Node* node = agent ? NamedNode(*agent, name) : nullptr;
    if (node)
        ScriptManager::PushVector3(L, node->GetLocalTransform().mTrans);
    else
        lua_pushnil(L);
    return frame.Return();
}

// A position that cannot be read is (0, 0, 0): the agent goes to its
// parent's origin.
int AgentSetPos(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const Vector3 position = frame.StoredVector3(2, ScriptNumbers::kAny);
    frame.Clear();
    if (agent && !frame.Refused())
        if (Node* node = agent->GetNode())
            node->SetLocalPosition(position);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupAgent);
ScriptBindingEntry sAgentGetPos(sGroup, &AgentGetPos, "AgentGetPos");
ScriptBindingEntry sAgentSetPos(sGroup, &AgentSetPos, "AgentSetPos");

} // namespace
