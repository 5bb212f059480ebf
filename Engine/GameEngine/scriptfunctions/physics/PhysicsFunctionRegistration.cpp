// The physics group in its published order: each entry goes to the head of
// its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/physics/PhysicsFunctions.h"

namespace {

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupPhysics);

ScriptBindingEntry sPhysicsSetDoneMovingCallback(sGroup, &PhysicsSetDoneMovingCallback, "PhysicsSetDoneMovingCallback");
ScriptBindingEntry sPhysicsMoveAgentToByTime(sGroup, &PhysicsMoveAgentToByTime, "PhysicsMoveAgentToByTime");
ScriptBindingEntry sPhysicsMoveAgentToBySpeed(sGroup, &PhysicsMoveAgentToBySpeed, "PhysicsMoveAgentToBySpeed");
ScriptBindingEntry sPhysicsMoveAgentThroughByTime(sGroup, &PhysicsMoveAgentThroughByTime,
                                                  "PhysicsMoveAgentThroughByTime");
ScriptBindingEntry sPhysicsMoveAgentThroughBySpeed(sGroup, &PhysicsMoveAgentThroughBySpeed,
                                                   "PhysicsMoveAgentThroughBySpeed");
ScriptBindingEntry sPhysicsMoveAgent(sGroup, &PhysicsMoveAgent, "PhysicsMoveAgent");
ScriptBindingEntry sPhysicsStopMovingAgent(sGroup, &PhysicsStopMovingAgent, "PhysicsStopMovingAgent");
ScriptBindingEntry sPhysicsStopAllMovingAgents(sGroup, &PhysicsStopAllMovingAgents, "PhysicsStopAllMovingAgents");
ScriptBindingEntry sPhysicsGetMovingAgentPos(sGroup, &PhysicsGetMovingAgentPos, "PhysicsGetMovingAgentPos");

} // namespace
