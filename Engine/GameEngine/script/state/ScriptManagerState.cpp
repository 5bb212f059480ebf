/*
 * Builds, replaces and closes the one Lua state that game scripts run in, and holds the references
 * the engine keeps into it. Startup and ReturnToTitle both go through Initialize, which first
 * calls Shutdown, so a new state never overlaps the old one. Initialize then installs libraries,
 * bindings, references and metatables in a fixed order before it runs the system script. Shutdown
 * lets go of engine-side script references while the state is still open, then closes it.
 */
#include <array>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "script/state/ScriptMathRandom.h"
#include "script/values/LUAFunction.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

// Every reference starts as none, before the first state exists.
template <size_t N>
constexpr std::array<int, N> NoRefs()
{
    std::array<int, N> refs{};
    refs.fill(LUA_REFNIL);
    return refs;
}

// Null before the first Initialize, after Shutdown and after an Initialize that failed.
lua_State* sState = nullptr;

// Indexed by KeyRef, so the order here must match that enum; sKeyRefs uses the same index.
constexpr const char* kKeyTexts[ScriptManager::eKeyRefCount] = {
    "__ScriptObject", "x",    "y",          "z",     "w",         "r",   "g",     "b",   "a",
    "code",           "type", "controller", "agent", "agentName", "yaw", "pitch", "min", "max",
};
std::array<int, ScriptManager::eKeyRefCount> sKeyRefs = NoRefs<ScriptManager::eKeyRefCount>();

constexpr const char* kMetaTableNames[ScriptManager::eMetaTableCount] = {
    "PropertySetMetaTable",
    "SymbolMetaTable",
    "GarbageCollectedScriptObjectMetaTable",
};
std::array<int, ScriptManager::eMetaTableCount> sMetaTableRefs = NoRefs<ScriptManager::eMetaTableCount>();

int sResumeRef = LUA_REFNIL;
int sCreateCoroutineRef = LUA_REFNIL;
int sResumeCoroutineRef = LUA_REFNIL;

// Searching parent sets; empty when absent.
String ReadPreference(EnginePref key)
{
    String value;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<String>(GetEnginePrefKey(key), value, 1);
    return value;
}

void Unref(int& ref)
{
    // The slot is set back to none because its number means nothing once the state is closed.
    ScriptManager::ReleaseReference(ref);
    ref = LUA_REFNIL;
}

// False, with the console line, when two script functions share a name.
bool CheckBindings()
{
    ScriptBindingDuplicate duplicate;
    if (!FindDuplicateScriptBinding(GetScriptBindingGroups(), eScriptGroupCount, duplicate))
        return true;
    ReportDuplicateScriptBinding(duplicate);
    return false;
}

} // namespace

lua_State* ScriptManager::GetState()
{
    return sState;
}

// Gives LUA_REFNIL until Initialize has filled the slot. The index is not checked, so it must be
// below eKeyRefCount.
int ScriptManager::GetKeyRef(KeyRef key)
{
    return sKeyRefs[key];
}

const char* ScriptManager::GetKeyText(KeyRef key)
{
    return kKeyTexts[key];
}

int ScriptManager::GetMetaTableRef(MetaTableRef table)
{
    return sMetaTableRefs[table];
}

const char* ScriptManager::GetMetaTableName(MetaTableRef table)
{
    return kMetaTableNames[table];
}

int ScriptManager::GetResumeRef()
{
    return sResumeRef;
}

int ScriptManager::GetCreateCoroutineRef()
{
    return sCreateCoroutineRef;
}

int ScriptManager::GetResumeCoroutineRef()
{
    return sResumeCoroutineRef;
}

// Returns true without building a state when no preferences are loaded or the project script key
// is absent; Update then builds one on its first run. With the key present but empty, the state is
// built and no project script is loaded.
bool ScriptManager::Startup()
{
    // The binding table is fixed before the engine starts: a clash is a
    // build fault, caught here even when no state is built now.
    if (!CheckBindings())
        return false;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs || !prefs->ExistKey(GetEnginePrefKey(ePrefProjectScript), true))
        return true;
    const String projectScript = ReadPreference(ePrefProjectScript);
    if (!Initialize())
        return false;
    // The result of the load is ignored: a project script that does not load leaves startup
    // successful.
    if (!projectScript.empty())
        DoLoad(projectScript);
    return true;
}

bool ScriptManager::Initialize()
{
    Shutdown();
    // The heap comes before the state because lua_newstate already allocates through LuaAlloc.
    if (!sRuntimeState.mLuaHeap.Initialize()) {
        ScriptConsoleWrite(0, "ScriptError", "The script heap cannot be created; scripts cannot start.\n");
        return false;
    }
    if (!CheckBindings())
        return false;
    lua_State* L = lua_newstate(&LuaAlloc, nullptr);
    if (!L) {
        ScriptConsoleWrite(0, "ScriptError", "The Lua state cannot be created; scripts cannot start.\n");
        return false;
    }
    // Set this early because RegisterFunctionList and RunSystemFile below do nothing while sState
    // is null.
    sState = L;
    ResetReferenceSlots();
    lua_atpanic(L, &LuaPanic);
    InstallCollectorHooks();
    luaL_setloadfilehook(&LoadScriptFile);
    luaL_openlibs(L);
    InstallSandbox(L);
    // Has to follow luaL_openlibs: without a math table it replaces nothing.
    InstallEngineRandom(L);

    // These three replace what luaL_openlibs may have set, so they must come after it. From here
    // on a script's error(...) prints and returns instead of raising.
    lua_pushcclosure(L, &LuaAlert, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "_ALERT");
    lua_pushcclosure(L, &LuaPrint, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");
    lua_pushcclosure(L, &LuaAlert, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "error");

    for (int group = 0; group < eScriptGroupCount; ++group)
        RegisterFunctionList(GetScriptBindingGroups()[group]);

    // TakeReference pops the string and returns its slot, so key 1 ends up with the reference to
    // "x" and the stack stays level.
    for (int key = 0; key < eKeyRefCount; ++key) {
        lua_pushstring(L, kKeyTexts[key]);
        sKeyRefs[key] = TakeReference(L);
    }

    // The coroutine table stays on the stack until the stack is emptied.
    lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
    // With the key pushed, the coroutine table is at -2; lua_gettable swaps the key for the
    // function. It is taken before the built-in chunks run, so a later change to coroutine.resume
    // does not reach the engine's reference.
    lua_pushstring(L, "resume");
    lua_gettable(L, -2);
    sResumeRef = TakeReference(L);

    RunBuiltInChunks(L);
    CreateMetaTables(L);
    lua_settop(L, 0);

    // Both functions are looked up after the bindings and built-in chunks are in place and before
    // the system script runs, so that script cannot change which ones the engine holds.
    lua_getfield(L, LUA_GLOBALSINDEX, "kvCreateCoroutine");
    sCreateCoroutineRef = TakeReference(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "kvResumeCoroutine");
    sResumeCoroutineRef = TakeReference(L);

    ClearCurrentThread();

    // The flag is handed over once: it is cleared after being published, so the next state sees
    // false unless it is set again. Both globals are set before the system script, which can read
    // them.
    lua_pushboolean(L, sRuntimeState.mbLoadedFlag);
    lua_setfield(L, LUA_GLOBALSINDEX, "loaded");
    sRuntimeState.mbLoadedFlag = false;
    lua_pushboolean(L, false);
    lua_setfield(L, LUA_GLOBALSINDEX, "sceneOpenedFromTool");

    RunSystemFile();
    return true;
}

void ScriptManager::CreateMetaTables(lua_State* L)
{
    struct MetaMethod {
        const char* mpName;
        lua_CFunction mpFunction;
    };
    // A null method name marks an unused place, as in the tables that have a single metamethod.
    struct MetaTable {
        MetaTableRef mTable;
        MetaMethod mMethods[2];
    };
    static const MetaTable kTables[] = {
        {ePropertySetMetaTable, {{"__index", &PropertySetIndex}, {"__newindex", &PropertySetNewIndex}}},
        {eSymbolMetaTable, {{"__eq", &SymbolEquals}, {nullptr, nullptr}}},
        {eGarbageCollectedScriptObjectMetaTable, {{"__gc", &CollectScriptObject}, {nullptr, nullptr}}},
    };
    for (const MetaTable& table : kTables) {
        luaL_newmetatable(L, kMetaTableNames[table.mTable]);
        for (const MetaMethod& method : table.mMethods) {
            if (!method.mpName)
                continue;
            lua_pushstring(L, method.mpName);
            lua_pushcclosure(L, method.mpFunction, 0);
            // The stack is table, name, function at -3, -2 and -1; lua_settable pops the last two,
            // leaving the table on top for the next method and for TakeReference.
            lua_settable(L, -3);
        }
        sMetaTableRefs[table.mTable] = TakeReference(L);
    }
}

void ScriptManager::RegisterFunctionList(const ScriptBindingGroup& group)
{
    if (sState)
        PublishScriptBindings(sState, &group, 1);
}

void ScriptManager::RunSystemFile()
{
    const String name = ReadPreference(ePrefLUASystemFile);
    if (name.empty() || !ScriptExists(name) || !sState)
        return;
    // Calls the global with the file name as its one argument and keeps no results; a failure
    // leaves one error value, which is popped.
    lua_getfield(sState, LUA_GLOBALSINDEX, "kvDoSystemFile");
    lua_pushstring(sState, name.c_str());
    // A failing system script is not reported.
    if (lua_pcall(sState, 1, 0, 0) != 0)
        lua_pop(sState, 1);
}

void ScriptManager::Shutdown()
{
    ScriptCallbackQueue::Clear();
    if (ObjCacheMgr::GetGlobal())
        ObjCacheMgr::GetGlobal()->ResetLoadingCall();
    LocalizationSeam::Get().SubtitleDeleteAll();
    DialogSeam::Get().DialogUIClearDlgTestCallback();
    // Runs as a script command, so it belongs before lua_close.
    ExecuteCommand("InputMapperDeactivateAll()");
    InputSeam::Get().InputMapperReleaseAllScriptReferences();
    LUAFunction::ReleaseAll();
    LocalizationSeam::Get().SubtitleClearCallbacks();
    InputSeam::Get().CursorClearRolloverCallbacks();
    ReleaseAllScriptObjects();
    AnimationSeam::Get().DeleteUnreferenced();
    if (sState) {
        // References have to be given back while the state they belong to is still open.
        ReleaseStateReferences(sState);
        lua_close(sState);
    }
    sState = nullptr;
    ResetReferenceSlots();
    // lua_close runs the remaining __gc finalisers, CollectScriptObject among them, so dead
    // objects are deleted after it. The second animation pass then picks up any that lost their
    // last reference on the way.
    DeleteDeadScriptObjects();
    AnimationSeam::Get().DeleteUnreferenced();
}

void ScriptManager::ReleaseStateReferences(lua_State*)
{
    for (int& ref : sKeyRefs)
        Unref(ref);
    Unref(sResumeRef);
    Unref(sCreateCoroutineRef);
    Unref(sResumeCoroutineRef);
    for (int& ref : sMetaTableRefs)
        Unref(ref);
    // These are released through copies, so the slots keep stale numbers until the Clear below.
    for (int ref : sRuntimeState.mAgentSetupRefs)
        ReleaseReference(ref);
    sRuntimeState.mAgentSetupRefs.Clear();
}

void ScriptManager::ReturnToTitle()
{
    if (!Initialize())
        return;
    lua_State* L = sState;
    // Each script runs on the main state; a failure of the title script
    // falls back to the boot script.
    const auto run = [L](const char* name) {
        // A script that does not load gives false without a console line; an error while it runs
        // is printed.
        if (luaL_loadfile(L, name) != 0) {
            lua_pop(L, 1);
            return false;
        }
        if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
            lua_settop(L, 0);
            return true;
        }
        // Null when the error value is neither a string nor a number, and the line then ends with
        // empty text. The pointer belongs to the value on the stack, so the line is built before
        // lua_settop.
        const char* error = lua_tostring(L, -1);
        String line = String("ScriptManager::ReturnToTitle( '") + name + "' ) Error: ";
        line += error ? error : "";
        line += "\n";
        ScriptConsoleWrite(0, nullptr, line);
        lua_settop(L, 0);
        return false;
    };
    // The boot script runs when the title script is absent, does not load or raises an error.
    if (ScriptExists("_title.lua") && run("_title.lua"))
        return;
    run("_boot.lua");
}
