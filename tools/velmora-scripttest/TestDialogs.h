#pragma once

struct lua_State;

namespace test_functions {

// TestDlgClearRuntimeState(dialog): the node-graph dialog (a name, its
// extension made "dlog") forgets what its runs left in the dialog state set:
// its nodes' and children's state keys and execution counts. True when the
// dialog and the set loaded. (No engine function does this; scripts clear
// every dialog's state at once with DlgClearRuntimeState.)
int DlgClearRuntimeState(lua_State* L);

} // namespace test_functions
