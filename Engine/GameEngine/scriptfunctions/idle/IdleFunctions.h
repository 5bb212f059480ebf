#pragma once

struct lua_State;

// The idle slot defaults group's functions, published in this order by
// IdleFunctionRegistration.cpp: a named slot's defaults fetched from the
// engine preferences (parents searched) as an object bound to the stored
// value, and its base priority, friendly name and transitions changed in
// place. A setter whose first argument is not such an object (or a handle
// to such a resource) changes nothing; unknown transition or style words
// change nothing.
int IdleGetSlotDefaults(lua_State* L);
int IdleSetSlotDefaultsBasePriority(lua_State* L);
int IdleSetSlotDefaultsFriendlyName(lua_State* L);
int IdleSetSlotDefaultsTransitionStyle(lua_State* L);
int IdleSetSlotDefaultsTransitionTime(lua_State* L);
