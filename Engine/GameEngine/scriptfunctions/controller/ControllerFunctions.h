#pragma once

struct lua_State;
class PlaybackController;
class ScriptFunctionFrame;

// The controller group's functions, published in this order by
// ControllerFunctionRegistration.cpp. Each is a thin wrapper around one
// controller operation or field; without a controller they do nothing and
// give their stated fallback.
int ControllerPlay(lua_State* L);
int ControllerPause(lua_State* L);
int ControllerStop(lua_State* L);
int ControllerWait(lua_State* L);
int ControllerFadeIn(lua_State* L);
int ControllerFadeOut(lua_State* L);
int ControllerFadeTo(lua_State* L);
int ControllerSetTimeScale(lua_State* L);
int ControllerKill(lua_State* L);
int ControllerGetLength(lua_State* L);
int ControllerSetLength(lua_State* L);
int ControllerIsPlaying(lua_State* L);
int ControllerIsPaused(lua_State* L);
int ControllerSetVolume(lua_State* L);
int ControllerSetLooping(lua_State* L);
int ControllerSetEndPause(lua_State* L);
int ControllerGetTime(lua_State* L);
int ControllerSetTime(lua_State* L);
int ControllerSetTimePercent(lua_State* L);
int ControllerGetContribution(lua_State* L);
int ControllerSetContribution(lua_State* L);
int ControllerDisableTimeSync(lua_State* L);
int ControllerSetVoice(lua_State* L);
int ControllerSetMusic(lua_State* L);
int ControllerSetAmbient(lua_State* L);
int ControllerSetLanguage(lua_State* L);
int ControllerSetName(lua_State* L);
int ControllerFind(lua_State* L);
int ControllerDrift(lua_State* L);
int ControllerSetPriority(lua_State* L);
int ControllerGetPriority(lua_State* L);
int ControllerSetScene(lua_State* L);
int ControllerGetChore(lua_State* L);
int ControllerGetParent(lua_State* L);

// The controller of argument `index`: a controller's table, or a handle
// object whose resource is a controller (loaded on demand). Null otherwise:
// ": ScriptObject is not of requested type." for a handle of another type,
// the script-object reader's line for a value that is no script object,
// silence for other engine objects. Valid for the call only.
PlaybackController* GetControllerFromLuaArg(lua_State* L, int index);

// Puts the calling script thread to sleep on the controller and yields; a
// call that cannot wait (outside a thread) returns at once with no result.
int SleepOnControllerAndYield(const ScriptFunctionFrame& frame, PlaybackController* controller);
