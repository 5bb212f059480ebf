#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "script/ScriptHeap.h"
#include "script/ScriptRuntimeHooks.h"

struct lua_State;
struct ScriptBindingGroup;

// The script runtime: the one main Lua state of the engine and everything
// that lives as long as it does. A module with no instance; main thread only.
// Worker threads never touch the state.
class ScriptManager {
public:
    static inline ScriptRuntimeHooks sHooks;

    // ---- the main state (start-up, rebuild, shutdown) ----

    // Engine start-up. Builds the state only when the engine preferences hold
    // "Project Script" (then loads that script when it is not empty); without
    // the key the first script update builds it. False when start-up must
    // stop (a script function registered twice).
    static bool Startup();
    // Shuts the old state down and builds a fresh one. False, with no state,
    // when the script heap cannot be made or the binding registry is broken.
    static bool Initialize();
    // Closes the state and releases everything that refers to it; safe
    // without a state. The script heap survives.
    static void Shutdown();
    // Null before the first Initialize and after Shutdown.
    static lua_State* GetState();
    // A fresh state running "_title.lua", or "_boot.lua" when that fails.
    static void ReturnToTitle();
    // Runs the engine preference "LUA System File" through kvDoSystemFile; silent.
    static void RunSystemFile();
    // Sets each entry of the group as a global of the main state, in list order.
    static void RegisterFunctionList(const ScriptBindingGroup& group);

    // The panic handler and the replaced globals _ALERT, error and print.
    static int LuaPanic(lua_State* L);
    static int LuaAlert(lua_State* L);
    static int LuaPrint(lua_State* L);

    // ---- references in the globals table of the main state ----
    // A reference is a luaL_ref key in the globals table (not the registry);
    // -1 stands for none. All are invalid once the state is shut down.

    // The interned key strings, in the order they are interned.
    enum KeyRef {
        eKeyScriptObject, // "__ScriptObject"
        eKeyX,
        eKeyY,
        eKeyZ,
        eKeyW,
        eKeyR,
        eKeyG,
        eKeyB,
        eKeyA,
        eKeyCode,
        eKeyType,
        eKeyController,
        eKeyAgent,
        eKeyAgentName,
        eKeyYaw,
        eKeyPitch,
        eKeyMin,
        eKeyMax,
        eKeyRefCount
    };
    static int GetKeyRef(KeyRef key);
    static int GetXKeyRef() { return GetKeyRef(eKeyX); }
    static int GetYKeyRef() { return GetKeyRef(eKeyY); }
    static int GetZKeyRef() { return GetKeyRef(eKeyZ); }
    // The text of an interned key.
    static const char* GetKeyText(KeyRef key);

    enum MetaTableRef {
        ePropertySetMetaTable,
        eSymbolMetaTable,
        eGarbageCollectedScriptObjectMetaTable,
        eMetaTableCount
    };
    static int GetMetaTableRef(MetaTableRef table);
    static const char* GetMetaTableName(MetaTableRef table);

    // coroutine.resume, kvCreateCoroutine and kvResumeCoroutine.
    static int GetResumeRef();
    static int GetCreateCoroutineRef();
    static int GetResumeCoroutineRef();

    // ---- the script heap and the collector ----

    static constexpr size_t kLargeBlock = 4096; // from here on blocks live in the main heap
    static constexpr int64_t kLowMainHeapBytes = 0x500000;
    static constexpr float kLowHeapFill = 0.8f;

    // The main state's lua_Alloc: blocks under 4096 bytes in the script heap
    // (the main heap when it is full), larger ones in the main heap, counted
    // in sLuaInMainHeap. A failed request gives null and leaves the old block.
    static void* LuaAlloc(void* userData, void* block, size_t oldSize, size_t newSize);
    static bool IsLuaMemoryLow();
    // The rule itself, for any two measures.
    static bool IsLuaMemoryLow(int64_t inMainHeap, float heapFill);
    // 1 full collection, 100 suspend, 200 resume, 300 a partial step even
    // while suspended, anything else a partial step. While suspended only
    // 200 and 300 act.
    static void CollectGarbage(int command);
    // The bounded partial collection: while memory is low, at most one slice
    // of under 1/30 s every 1/3 s, with the diagnostic lines. Nothing while
    // suspended (unless told) or without a state.
    static void StepGarbageCollection(bool evenWhenSuspended = false);

    // The clock of the collection slices: CPU time-stamp ticks and the CPU
    // clock's seconds per tick. Tests install their own; null entries
    // restore the default.
    struct Clock {
        uint64_t (*mpReadTicks)() = nullptr;
        double (*mpSecondsPerTick)() = nullptr;
    };
    static void SetClock(const Clock& clock);
    static uint64_t ReadTicks();
    static double GetSecondsPerTick();

    static ScriptHeap sLuaHeap;
    // Bytes of Lua blocks in the main heap, as the main heap counts them.
    static int64_t sLuaInMainHeap;
    static bool sbGCSuspended;
    static uint64_t sLastPartialCollect;

    // ---- loading (the engine's loader behind luaL_loadfile) ----

    // luaL_loadfile forwards here, so dofile, loadfile and require read
    // through the engine's file system. Pushes the compiled chunk (status 0)
    // or an error text (LUA_ERRFILE, LUA_ERRSYNTAX, LUA_ERRMEM). Chunks are
    // named by the plain name; only text chunks load.
    static int LoadScriptFile(lua_State* L, const char* name);
    // True when the file system holds the script.
    static bool ScriptExists(const String& name);
    // Loads and runs a script on the main state; false (with the console
    // lines) when it does not load or fails while running.
    static bool DoLoad(const String& name);
    // Queues a load for the next script update; the flag becomes the global
    // `loaded` of the state built for it. A second request replaces the first.
    static void RequestLoad(const String& name, bool loadedFlag);
    static const String& GetPendingLoadName() { return sPendingLoadName; }
    static const String& GetCurrentScriptName() { return sCurrentScriptName; }

    static String sPendingLoadName;
    static bool sbLoadedFlag;
    static String sCurrentScriptName;
    // References to agent set-up functions, in the order they were added.
    static DCArray<int> sAgentSetupRefs;

    // ---- parts of shutdown and start-up that belong to script objects,
    // threads, commands and callbacks ----

    static void ReleaseAllScriptObjects();
    static void DeleteDeadScriptObjects();
    static void ClearCurrentThread();
    // Runs a text as a script thread; its results as text.
    static DCArray<String> ExecuteCommand(const String& text);

    // When the argument is a script object table: appends what print shows
    // for it and answers true.
    static bool AppendScriptObjectText(lua_State* L, int index, String& line);

    // The metamethods of the three metatables.
    static int PropertySetIndex(lua_State* L);
    static int PropertySetNewIndex(lua_State* L);
    static int SymbolEquals(lua_State* L);
    static int CollectScriptObject(lua_State* L);

private:
    static void ReleaseStateReferences(lua_State* L);
    static void RunBuiltInChunks(lua_State* L);
    static void CreateMetaTables(lua_State* L);
    // Makes os.execute, io.popen and package.loadlib inert and lets require
    // find only Lua modules, through the engine's loader.
    static void InstallSandbox(lua_State* L);
};
