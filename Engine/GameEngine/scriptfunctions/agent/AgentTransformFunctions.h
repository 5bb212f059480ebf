#pragma once

struct lua_State;

// The agent group's functions of where an agent is and how it is turned,
// published in this order by AgentTransformFunctions.cpp. Positions and
// directions are tables {x, y, z}, rotations {x, y, z, w} or Euler angles in
// degrees; a missing agent gives nil (or the stated value) and is changed
// nowhere. Every world value is brought up to date before it is read, so a
// value set earlier in the same call is seen.

// Local and world positions and rotations (AgentTransformFunctions.cpp). The
// optional node name names a bone of the agent's skeleton instance (never
// made here); the empty name is the root node; a bone that is not there is
// one "Unable to find node named" line and nil, or no change.
int AgentGetPos(lua_State* L);
int AgentSetPos(lua_State* L);
int AgentGetRot(lua_State* L);
int AgentGetQuat(lua_State* L);
int AgentSetRot(lua_State* L);
int AgentSetRotFromQuat(lua_State* L);
int AgentIncYRot(lua_State* L);
int AgentIncRot(lua_State* L);
int AgentGetWorldRot(lua_State* L);
int AgentGetWorldRotQuat(lua_State* L);
int AgentSetWorldRot(lua_State* L);
int AgentSetWorldRotFromQuat(lua_State* L);
int AgentGetWorldPos(lua_State* L);
int AgentSetWorldPos(lua_State* L);

// Axes, facing, turning over time, and points and directions between the
// agent's frame and the world (AgentFrameFunctions.cpp).
int AgentGetForwardVec(lua_State* L);
int AgentGetRightVec(lua_State* L);
int AgentFacePos(lua_State* L);
int AgentTurnTowards(lua_State* L);
int AgentLocalToWorld(lua_State* L);
int AgentWorldToLocal(lua_State* L);
int AgentRotateToWorld(lua_State* L);
int AgentRotateToLocal(lua_State* L);
int AgentGetAnglesTo(lua_State* L);
int AgentDistanceToAgent(lua_State* L);
