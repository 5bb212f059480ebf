#pragma once

struct lua_State;

// The walk-box group's functions, published in this order by
// WalkBoxFunctionRegistration.cpp. Walk boxes that cannot be loaded change
// nothing: queries answer (0, 0, 0) or false.
int WalkBoxesGetClickPos(lua_State* L);
int WalkBoxesPosOnWalkBoxes(lua_State* L);
int WalkBoxesEnableAll(lua_State* L);
int WalkBoxesDisableTri(lua_State* L);
int WalkBoxesDisableAreaAroundAgent(lua_State* L);
int WalkBoxesEnableAreaAroundAgent(lua_State* L);
int WalkBoxesValidatePosition(lua_State* L);
int WalkBoxesSetVertexPos(lua_State* L);
