#pragma once

struct lua_State;

// Actors and agents, the style module's two switches and a mood group's idle.
int ActorToAgent(lua_State* L);
int AgentToActor(lua_State* L);
int StyleIdleUsePersistentBehavior(lua_State* L);
int StyleIdleSetManualControl(lua_State* L);
int StyleGuideSetMoodGroupIdle(lua_State* L);
