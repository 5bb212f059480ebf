#pragma once

#include "script/ScriptManager.h"

// The script manager's state as the script library itself, and its tests,
// change it; every other library reads it through ScriptManager::Runtime().
class ScriptManagerInternals {
public:
    static ScriptRuntimeState& Runtime() { return ScriptManager::sRuntimeState; }
};
