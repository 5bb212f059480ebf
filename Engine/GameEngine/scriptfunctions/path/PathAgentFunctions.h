#pragma once

struct lua_State;

// The path-agent group's functions, published in this order by
// PathAgentFunctionRegistration.cpp: walking agents over the walk boxes
// (navigation/paths/PathMover.h), turning them toward a point, an agent or
// the camera, and the use position of one agent by another. A name that
// finds no agent does nothing and answers the function's fallback (nil,
// false, 0 or (0, 0, 0)).
int PathAgentTo(lua_State* L);
int PathAgentToAndWait(lua_State* L);
int PathAgentWait(lua_State* L);
int PathAgentFacePos(lua_State* L);
int PathAgentFaceAgent(lua_State* L);
int PathAgentMatchAgent(lua_State* L);
int PathAgentFaceCamera(lua_State* L);
int PathAgentIsPathing(lua_State* L);
int PathAgentStop(lua_State* L);
int PathAgentGetSpeedScale(lua_State* L);
int PathAgentSetSpeedScale(lua_State* L);
int PathAgentGetUsePosition(lua_State* L);
int PathAgentSetMaxPathLength(lua_State* L);
int PathAgentGetWalkBoxes(lua_State* L);
int PathAgentDoesPathReachDestination(lua_State* L);
int PathAgentIsBlocked(lua_State* L);
int PathAgentGetPathDistanceRemaining(lua_State* L);
int PathAgentSamplePath(lua_State* L);
