// Stand-ins for the parts of the runtime built after script objects and
// threads (docs/stand-ins.md): commands, function references, deferred
// callbacks.

#include "lua.h"
#include "script/LUAFunction.h"
#include "script/ScriptCallbackQueue.h"
#include "script/ScriptManager.h"

DCArray<String> ScriptManager::ExecuteCommand(const String&)
{
    return {};
}

void LUAFunction::ReleaseAll() {}

void ScriptCallbackQueue::Clear() {}
