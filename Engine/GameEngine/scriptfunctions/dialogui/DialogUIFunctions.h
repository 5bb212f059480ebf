#pragma once

struct lua_State;

// The classic dialogs' callbacks and behaviour switches. Each callback setter
// takes the name of a global function (anything but a string names none) and
// binds the value the global holds now: a later definition is not seen, and
// a name without a function gives a callback that does nothing. The
// new-choice, dialog-begin and dialog-end setters replace their list; the
// others append, so a name set twice runs twice. Switches are only ever set.
// Nothing is checked or printed, and none returns a result.
int DialogUISetNewChoiceCallback(lua_State* L);
int DialogUISetDlgBeginCallback(lua_State* L);
int DialogUISetDlgEndCallback(lua_State* L);
int DialogUISetBranchBeginCallback(lua_State* L);
int DialogUISetBranchEndCallback(lua_State* L);
int DialogUISetItemBeginCallback(lua_State* L);
int DialogUISetItemEndCallback(lua_State* L);
int DialogUISetExchangeBeginCallback(lua_State* L);
int DialogUISetExchangeEndCallback(lua_State* L);
int DialogUISetDlgTestCallback(lua_State* L);
int DialogSetExchangeRepeatedCallback(lua_State* L);
int DialogSetBCEnterItemBehavior(lua_State* L);
int DialogSetBCItemExecuteBehavior(lua_State* L);
int DialogSetBGChoreBehaviorVersion2(lua_State* L);
int DialogSetAllowDispTextForEmptyExchangesBehavior(lua_State* L);
int TimedTextUseCreateChores(lua_State* L);
