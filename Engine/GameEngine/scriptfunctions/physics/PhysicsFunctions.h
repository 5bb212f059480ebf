#pragma once

struct lua_State;

// The physics group's functions, published in this order by
// PhysicsFunctionRegistration.cpp: simple point physics for agents
// (navigation/physics/Physics.h). A name that finds no agent does nothing;
// PhysicsGetMovingAgentPos answers (0, 0, 0) for it.
int PhysicsSetDoneMovingCallback(lua_State* L);
int PhysicsMoveAgentToByTime(lua_State* L);
int PhysicsMoveAgentToBySpeed(lua_State* L);
int PhysicsMoveAgentThroughByTime(lua_State* L);
int PhysicsMoveAgentThroughBySpeed(lua_State* L);
int PhysicsMoveAgent(lua_State* L);
int PhysicsStopMovingAgent(lua_State* L);
int PhysicsStopAllMovingAgents(lua_State* L);
int PhysicsGetMovingAgentPos(lua_State* L);
