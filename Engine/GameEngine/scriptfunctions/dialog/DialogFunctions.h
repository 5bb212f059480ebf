#pragma once

#include "core/text/String.h"

struct lua_State;
class DialogInstance;
class ScriptFunctionFrame;

// ---- what every classic Dialog* function shares ----
// The run of that id (running, about to start or queued); null when there
// is none or the dialog library is not installed.
DialogInstance* FindDialogRun(int runId);
// Argument `index` names the run: nil the current interactive run, anything
// else (absent too) an id read as a number.
DialogInstance* GetDialogRunFromLuaArg(const ScriptFunctionFrame& frame, int index);

// ---- running, waiting and control ----
int DialogRun(lua_State* L);
int DialogRunAndWait(lua_State* L);
int DialogContinue(lua_State* L);
int DialogContinueAndWait(lua_State* L);
int DialogWait(lua_State* L);
int DialogStop(lua_State* L);
int DialogStopAll(lua_State* L);
int DialogExists(lua_State* L);
int DialogSetBranch(lua_State* L);
int DialogJumpToBranch(lua_State* L);
int DialogIsRunning(lua_State* L);
int DialogGetCurrentID(lua_State* L);
int DialogLineIsRunning(lua_State* L);
int DialogIsSoloItemRunning(lua_State* L);
int DialogAdvanceCurrentLine(lua_State* L);
int DialogClearRuntimeState(lua_State* L);
int DialogSanityCheck(lua_State* L);
int DialogGetInstanceActiveDlgName(lua_State* L);
int DialogGetCurPlaybackController(lua_State* L);
int DialogGetPlaybackController(lua_State* L);
int DialogSetChoreAgentRemap(lua_State* L);

// ---- choices and the items a run plays ----
int DialogGetNumChoices(lua_State* L);
int DialogSelectChoice(lua_State* L);
int DialogGetChoiceDispText(lua_State* L);
int DialogGetChoiceFirstLine(lua_State* L);
int DialogGetChoiceName(lua_State* L);
int DialogGetChoiceUserdata(lua_State* L);
int DialogGetChoiceTexture(lua_State* L);
int DialogIsSoloItemCutscene(lua_State* L);
int DialogItemExitsDialog(lua_State* L);
int DialogExchangeExitsDialog(lua_State* L);
int DialogGetSoloItemChore(lua_State* L);

// ---- queries over a dialog resource ----
int DialogGetAllNames(lua_State* L);
int DialogGetText(lua_State* L);
int DialogGetSoloItemUserdata(lua_State* L);
int DialogGetSoloItemNumExchanges(lua_State* L);
int DialogGetSoloItemNotes(lua_State* L);
int DialogExchangeGetNumLines(lua_State* L);
int DialogExchangeGetChore(lua_State* L);
int DialogGetMissingChores(lua_State* L);
int DialogSetDialogBackgroundChore(lua_State* L);
int DialogSetBranchBackgroundChore(lua_State* L);
