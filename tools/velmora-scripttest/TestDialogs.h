#pragma once

struct lua_State;

// The runner's own dialog function (no engine function does this; scripts
// clear every dialog's state at once with DlgClearRuntimeState):
//   TestDlgClearRuntimeState(dialog)  the node-graph dialog (a name, its
//                                     extension made "dlog") forgets what its
//                                     runs left in the dialog state set: its
//                                     nodes' and children's state keys and
//                                     execution counts. True when the dialog
//                                     and the set loaded.
void RegisterTestDialogFunctions(lua_State* L);
