#pragma once

#include "core/text/DlgObjID.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

struct lua_State;
class DlgChild;
class DlgNode;

// ---- what every Dlg* function shares ----
// The node or the child that the argument names in the dialog: a name
// before an id, a node before a child; both null when nothing is found.
void GetDlgObjectFromLuaArg(lua_State* L, int index, const Handle<Dlg>& dlg, DlgNode*& node, DlgChild*& child);
// A table {"Node ID" = the id text, "Dlog" = the dialog's script object}.
void PushDlgNodeRefToLua(lua_State* L, const DlgObjID& id, const Handle<Dlg>& dlg);

// ---- running, waiting and control ----
int DlgRun(lua_State* L);
int DlgRunAndWait(lua_State* L);
int DlgWait(lua_State* L);
int DlgIsRunning(lua_State* L);
int DlgStop(lua_State* L);
int DlgPause(lua_State* L);
int DlgResume(lua_State* L);
int DlgStopAfterNodeCompletes(lua_State* L);
int DlgGetCurrentNode(lua_State* L);
int DlgGetCurrentDialog(lua_State* L);
int DlgGetCurPlaybackController(lua_State* L);

// ---- choices and script callbacks ----
int DlgGetChoices(lua_State* L);
int DlgSelectChoice(lua_State* L);
int DlgChoiceLeadsToUnplayedNode(lua_State* L);
int DlgAddCallbackChoicesAvailable(lua_State* L);
int DlgAddCallbackChoicesChanged(lua_State* L);
int DlgAddCallbackDialogBegin(lua_State* L);
int DlgAddCallbackDialogEnd(lua_State* L);
int DlgSetCallbackNodeBegin(lua_State* L);
int DlgSetCallbackNodeEnd(lua_State* L);
