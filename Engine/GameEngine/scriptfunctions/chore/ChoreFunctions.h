#pragma once

#include "animation/chores/Chore.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "resource/Handle.h"

struct lua_State;
class ScriptFunctionFrame;

// The chore group's functions, published in this order by
// ChoreFunctionRegistration.cpp. Every change they make is to the cached
// chore, so it holds for later playbacks until the chore is unloaded.
int ChorePlay(lua_State* L);
int ChoreSetAgentRemap(lua_State* L);
int ChorePlayAndWait(lua_State* L);
int ChoreGetAgents(lua_State* L);
int ChoreGetLength(lua_State* L);
int ChoreSetLength(lua_State* L);
int ChoreRemoveAgent(lua_State* L);
int ChoreSetAttachmentAgent(lua_State* L);
int ChoreSetAttachmentPosition(lua_State* L);
int ChoreSetAttachmentRotation(lua_State* L);
int ChoreSetAttachmentQuaternion(lua_State* L);
int ChoreSetAttachmentPreserveWorldPos(lua_State* L);
int ChoreSetAttachmentLeaveAttached(lua_State* L);
int ChoreResourceRemoveAnimatedValue(lua_State* L);
int ChoreAgentEnableRandomSFX(lua_State* L);
int ChoreForceLookAtConstraint(lua_State* L);

// The chore of argument `index` (a name, given the chore extension, or a
// chore handle object), loaded on demand; null when it cannot be had.
Chore* ChoreFromLuaArg(lua_State* L, int index, Handle<Chore>& handle);
// Name pairs from argument `first` on, while a pair's first index is below
// the argument count (a later key overwrites an earlier one).
Map<String, String> ReadNamePairs(const ScriptFunctionFrame& frame, int first);
