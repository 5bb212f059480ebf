#pragma once

#include "core/text/DlgObjID.h"
#include "core/text/Symbol.h"

struct lua_State;

// Pushes "dlg_id: " and the id's unsigned decimal value (the form
// ScriptManager::GetDlgObjIDParam reads back); returns the new top index.
int PushDlgObjIDToLua(lua_State* L, const DlgObjID& id);

// Pushes a new symbol object, left to the Lua collector; returns the new top
// index. Main thread only.
int PushSymbolToLua(lua_State* L, Symbol symbol);
