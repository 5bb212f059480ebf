/*
 * Publishes the runner's test functions as Lua globals from one table, where a further function
 * needs just a row.
 */
#include "TestFunctions.h"

#include "lua.h"
#include "TestDialogs.h"
#include "TestPools.h"
#include "TestProbes.h"

void RegisterTestFunctions(lua_State* L)
{
    static const struct {
        const char* mName;
        lua_CFunction mFunction;
    } kFunctions[] = {
        {"TestSoundData", &test_functions::SoundData},
        {"TestPoolRunDry", &test_functions::PoolRunDry},
        {"TestPoolRefill", &test_functions::PoolRefill},
        {"TestDlgClearRuntimeState", &test_functions::DlgClearRuntimeState},
    };
    // lua_register assigns a global, so an earlier global of the same name is replaced.
    for (const auto& function : kFunctions)
        lua_register(L, function.mName, function.mFunction);
}
