#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/TRange.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"
#include "script/memory/ScriptHeap.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptRuntimeState.h"
#include "script/threads/ScriptSleepHandler.h"

struct lua_State;
struct ScriptBindingGroup;
class Agent;
class ConsoleBase;
class ContainerInterface;
class HandleBase;
class MetaClassDescription;
class PlaybackController;
class PropertySet;

// The script runtime: the one main Lua state of the engine and everything
// that lives as long as it does. A module with no instance; main thread only.
// Worker threads never touch the state.
class ScriptManager {
public:
    // ---- the main state (start-up, rebuild, shutdown) ----
    // (in ScriptManagerState.cpp, ScriptGlobalFunctions.cpp)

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
    // (in ScriptReferences.cpp, ScriptManagerState.cpp)
    // A reference is an integer key of the globals table (not the registry);
    // -1 stands for none. All are invalid once the state is shut down.
    // Scripts can write those keys too, so the free slots are kept here
    // rather than in the table (no script can make one slot be handed out
    // twice), and every use of the engine's own references checks what it
    // finds there.

    // Pops the value on top of the main state and stores it under a new
    // reference; nil gives -1 and takes no slot.
    static int TakeReference(lua_State* L);
    // Pushes the referenced value when it is of the Lua type `type`. Anything
    // else (a slot a script overwrote) pushes nil and answers false, with a
    // line on "ScriptError" naming `what`; -1 pushes nil silently.
    static bool PushReferenceOfType(lua_State* L, int ref, int type, const char* what);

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
    // (in ScriptGarbageCollection.cpp, ScriptHeap.cpp)

    static constexpr size_t kLargeBlock = 4096; // from here on blocks live in the main heap
    static constexpr int64_t kLowMainHeapBytes = 0x500000;
    static constexpr float kLowHeapFill = 0.8f;

    // The main state's lua_Alloc: blocks under 4096 bytes in the script heap
    // (the main heap when it is full), larger ones in the main heap, counted
    // in mLuaInMainHeap (Runtime()). A failed request gives null and leaves the old block.
    static void* LuaAlloc(void* userData, void* block, size_t oldSize, size_t newSize);
    // The most Lua may hold in the main heap besides the script heap: half
    // of the engine's heap budget, less the script heap. A script's request
    // past it fails ("not enough memory", an ordinary script error) and
    // leaves the engine room to run and shut down; shrinking never fails,
    // and a request no protected call would catch (the engine's own pushes
    // outside any call) is still served.
    static int64_t GetLuaMemoryBudget();
    // Tests lower it; 0 restores the default.
    static void SetLuaMemoryBudget(int64_t bytes);
    static bool IsLuaMemoryLow();
    // The rule itself, for any two measures.
    static bool IsLuaMemoryLow(int64_t inMainHeap, float heapFill);
    // 1 full collection, 100 suspend, 200 resume, 300 a partial step even
    // while suspended, anything else a partial step. While suspended only
    // 200 and 300 act.
    static void CollectGarbage(int command);
    // The bounded partial collection: while memory is low, at most one slice
    // of under 1/30 s every 1/3 s, with the diagnostic lines. The slice is
    // spread over frames: one frame spends at most kFrameCollectBudget in it
    // (a step that would not fit waits for the next frame; the first step of
    // a frame always runs). Nothing while suspended (unless told) or without
    // a state.
    static void StepGarbageCollection(bool evenWhenSuspended = false);
    static constexpr double kFrameCollectBudget = 0.002; // seconds
    // Seconds the partial collection has spent in the current frame.
    static double GetFrameCollectionSeconds();

    // The clock of the collection slices: CPU time-stamp ticks of the
    // engine's ClockSources and the CPU clock's seconds per tick.
    static uint64_t ReadTicks();
    static double GetSecondsPerTick();

    // ---- loading (the engine's loader behind luaL_loadfile) ----
    // (in loading/ScriptLoader.cpp)

    // luaL_loadfile forwards here, so dofile, loadfile and require read
    // through the engine's file system: the stored form "<name>.lenc" first
    // (deciphered, in the scratch block when it has room), else the name as
    // a plain file. Pushes the compiled chunk (status 0) or an error text
    // (LUA_ERRFILE "cannot read <name>: <reason>", LUA_ERRSYNTAX,
    // LUA_ERRMEM). Chunks are named by the plain name; only text chunks load.
    static int LoadScriptFile(lua_State* L, const char* name);
    // True when the file system holds the script's stored (".lenc") form; a
    // plain file alone does not count.
    static bool ScriptExists(const String& name);
    // Loads and runs a script on the main state; false (with the console
    // lines) when it does not load or fails while running.
    static bool DoLoad(const String& name);
    // Queues a load for the next script update; the flag becomes the global
    // `loaded` of the state built for it. A second request replaces the first.
    static void RequestLoad(const String& name, bool loadedFlag);
    static const String& GetPendingLoadName() { return sRuntimeState.mPendingLoadName; }
    static const String& GetCurrentScriptName() { return sRuntimeState.mCurrentScriptName; }
    static void SetCurrentScriptName(const String& name) { sRuntimeState.mCurrentScriptName = name; }

    // Appends a reference to an agent set-up function (each load adds the
    // script's `OnSetupAgent`); released with the state.
    static void AddAgentSetupRef(int ref) { sRuntimeState.mAgentSetupRefs.Add(ref); }

    // ---- script objects ----
    // (in objects/)
    // One engine object has one twin while it is bound: the address map finds
    // it, so pushing the object again gives the same table. Main thread only.

    // The twin of the object, made and bound on first use; empty for null.
    static Ptr<ScriptObject> GetOrCreateScriptObject(void* object, MetaClassDescription* type);
    // The existing twin, or empty (null objects included).
    static Ptr<ScriptObject> FindScriptObject(void* object);
    // The address map itself: the twin bound to the address, or null.
    static ScriptObject* LookupScriptObject(void* object);
    // For the owner of an object scripts may hold, as the object goes: its
    // twin is unbound (a script still holding the table holds no object any
    // more) and left to the Lua collector, or deleted when it has no table.
    static void ReleaseScriptObject(void* object);
    static void ReleaseScriptObject(ScriptObject* twin);
    static Ptr<ScriptObject> GetAgentScriptObject(Agent* agent);
    static Ptr<ScriptObject> GetContainerScriptObject(ContainerInterface* container);
    // The twin of the handle's cache record (scripts hold handles as records,
    // never as the resource); empty for an empty handle.
    static Ptr<ScriptObject> GetHandleScriptObject(const HandleBase& handle);
    // Pushes the handle's twin and returns its stack index; for an empty
    // handle pushes nothing and returns 0.
    static int PushHandle(lua_State* L, const HandleBase& handle);

    // Pushes onto L a value referenced in the globals table of the main state
    // (moved across when L is another Lua thread).
    static void PushReference(lua_State* L, int ref);
    // Pushes an interned key onto L from its reference on the main state.
    static void PushInternedKey(lua_State* L, KeyRef key);
    static void PushScriptObjectKey(lua_State* L) { PushInternedKey(L, eKeyScriptObject); }
    // The location text that script error lines start with; always empty.
    static String GetErrorLocation(lua_State* L);

    // The script-object readers. Neither raises a Lua error nor changes the
    // stack height; a wrong argument prints one line on "ScriptError".
    // A table whose "__ScriptObject" is a script object's userdata; silent.
    static bool IsScriptObjectParam(lua_State* L, int index);
    // The object behind a table; empty (with a message unless the table just
    // lacks the key and quiet is set) for anything else. nil is empty, silently.
    static Ptr<ScriptObject> GetScriptObjectParam(lua_State* L, int index, bool quiet = false);
    // A string or number gives the symbol of its text, a symbol object its
    // symbol; anything else ":Invalid Symbol" and the empty symbol.
    static Symbol GetSymbolParam(lua_State* L, int index);

    // When the argument is a script object table: appends what print shows
    // for it and answers true.
    static bool AppendScriptObjectText(lua_State* L, int index, String& line);

    // ---- argument readers ----
    // (in values/ScriptArgumentReaders.cpp, values/ScriptPropertyValues.cpp)
    // Readers never raise a Lua error and leave the stack height as they found
    // it. A wrong argument prints one line on "ScriptError" (the error
    // location, then the reader's text) and gives an empty value; the readers
    // with an output argument then leave it as it was, so a caller that must
    // know pre-fills it. Any Lua thread of the state; main thread only.

    // A string or a number.
    static bool IsStringParam(lua_State* L, int index);
    // The text of a string or number (a number becomes a string on the
    // stack); null for anything else. Valid while the value stays on L.
    static const char* GetStringParam(lua_State* L, int index);
    // "dlg_id: <n>" writes the id n to `id`; any other text, the empty text
    // included (a value that is no string or number), becomes `name`.
    static void GetDlgObjIDParam(lua_State* L, int index, DlgObjID& id, Symbol& name);
    // Tables with the keys the pushers write; a missing or non-numeric entry
    // reads as 0. Vector3 and Quaternion also take text, which goes through
    // the type's FromString.
    static void GetColorParam(lua_State* L, int index, Color& out);
    static void GetVector2Param(lua_State* L, int index, Vector2& out);
    static void GetVector3Param(lua_State* L, int index, Vector3& out);
    static void GetQuaternionParam(lua_State* L, int index, Quaternion& out);
    static void GetPolarParam(lua_State* L, int index, Polar& out);
    static void GetRangeParam(lua_State* L, int index, TRange<float>& out);
    // A resource name (typed by its extension) or a handle script object;
    // empty for anything else. See also script/values/HandleFromLuaArg.h.
    static Ptr<HandleObjectInfo> GetHandleObjectInfoFromLuaArg(lua_State* L, int index);
    // The cache's record of that name, made unloaded when absent; nothing is
    // loaded here. Empty without a cache.
    static HandleBase GetHandleByName(const String& name, MetaClassDescription* type);

    // ---- value pushers ----
    // (in values/ScriptValuePushers.cpp)
    // Each pushes exactly one value and returns its stack index. Math values
    // become new tables under the interned keys the readers take.

    static int PushVector2(lua_State* L, const Vector2& value);
    static int PushVector3(lua_State* L, const Vector3& value);
    static int PushQuaternion(lua_State* L, const Quaternion& value);
    static int PushColor(lua_State* L, const Color& value);
    // Under "r", "yaw" and "pitch".
    static int PushPolar(lua_State* L, const Polar& value);
    static int PushRange(lua_State* L, const TRange<float>& value);
    // A reflected value by its type: plain values as Lua values, engine
    // objects, handles and containers as their script objects, nil for a null
    // value or type and for an empty or unloadable handle. Returns the script
    // object it pushed, held, or empty when the value is no script object.
    static Ptr<ScriptObject> PushMetaValue(lua_State* L, void* value, MetaClassDescription* type);

    // ---- property values ----
    // (in values/ScriptPropertyValues.cpp)
    // Main thread only. Key callbacks a write raises run later in the frame.

    // Pushes the key's value (searching parents) or nil. With warn, a key
    // without a value prints its "was not found" line on "ScriptOutput". A
    // container value keeps its key local and its owning set loaded while
    // its script object lives.
    static void PushPropertyKeyValue(lua_State* L, PropertySet* set, Symbol key, bool warn);
    // The same through a handle (loading the set); nil without a set.
    static void PushPropertyFromHandle(lua_State* L, const Handle<PropertySet>& handle, Symbol key, bool warn);
    // Stores the Lua value at index into an existing key, converted to the
    // key's type; a value that does not convert changes nothing.
    static void SetPropertyValueFromLua(lua_State* L, PropertySet* set, Symbol key, int index);
    static void SetPropertyFromLua(lua_State* L, const Handle<PropertySet>& handle, Symbol key, int index);

    // ---- input events ----
    // (in values/ScriptInputEvents.cpp)
    // The input dispatch's calls into the game's handlers, on the main state:
    // each gets a new event table ("code", "type", "x", "y", "controller",
    // "agent": the agent's table or nil, "agentName": its name or ""). Run
    // through ExecuteCall (a new script thread by default). A reference to
    // something that is no function runs nothing; nothing is reported.

    // The referenced function with the event table.
    static void CallInputEventFunction(lua_State* L, int functionRef, int inputCode, int event, float x, float y,
                                       Ptr<Agent> agent, int controller);
    // The method of that name of the referenced table, with the table itself
    // and the event table.
    static void CallInputEventMethod(lua_State* L, int inputCode, int event, float x, float y, Ptr<Agent> agent,
                                     int controller, int tableRef, const String& methodName);

    // The metamethods of the three metatables.
    static int PropertySetIndex(lua_State* L);
    static int PropertySetNewIndex(lua_State* L);
    // A symbol object against a string, a number or another symbol object.
    static int SymbolEquals(lua_State* L);
    // The collector's finaliser of detached objects: deletes the object.
    static int CollectScriptObject(lua_State* L);

    // ---- script threads ----
    // (in threads/)
    // A thread is a ScriptObject of the thread kind owning a Lua coroutine.
    // Everything here runs on the main thread, in the script update, in engine
    // calls made from it or in controller and dialog end callbacks.

    // Starts the function at index f of L (the main state or a running
    // coroutine) with the values above it as arguments, and runs it at once
    // until it first yields or ends. What the first run returned (or its error
    // text) is left on L from f; callers that do not want it restore their
    // top. Empty, with the function and arguments consumed and nothing run,
    // when the value is not a Lua function, or (with a "ScriptError" line)
    // when L has no room left for the call.
    static Ptr<ScriptObject> StartThread(lua_State* L, int f);
    // Resumes the thread with the valueCount values on top of the main state,
    // which are consumed. A thread that returns or fails ends dead; its error
    // text is dropped.
    static void ResumeThread(const Ptr<ScriptObject>& thread, int valueCount);
    // Only a sleeping thread reacts: its wait is dropped and its sleep count
    // lowered; at 0 it becomes ready and resumes at once with the valueCount
    // values on top of the main state. The values are consumed in every case.
    static void WakeThread(Ptr<ScriptObject> thread, int valueCount);
    // A plain sleep until an explicit wake: a ready thread becomes sleeping.
    // Prints "This thread is not allowed to sleep!" first when the thread may
    // not sleep, and sleeps all the same.
    static void SleepCurrentThread(Ptr<ScriptObject> thread);
    // Sleeps until the controller ends (its end callbacks wake the thread,
    // which holds a count of it meanwhile); a plain sleep for null.
    static void SleepOnController(Ptr<ScriptObject> thread, PlaybackController* controller);
    // Sleeps until the dialog instance ends: the classic one unless its id is
    // -1, else the node-graph one. Both -1: no sleep. Without such an
    // instance the thread sleeps until an explicit wake.
    static void SleepOnDialog(Ptr<ScriptObject> thread, int classicDialogId, int dlgInstanceId);
    // Sleeps until the script update has counted the seconds down.
    static void SleepForSeconds(Ptr<ScriptObject> thread, float seconds);
    // Sleeps until the handler is done; the thread owns the handler from now.
    static void SleepOnHandler(Ptr<ScriptObject> thread, ScriptSleepHandler* handler);
    // Yields L with no values; every "...AndWait" function returns through it
    // after putting the running thread to sleep.
    static int YieldThread(lua_State* L);

    // The thread step of the script update: walks the threads list from its
    // head, including threads started during the walk. A sleeper on a handler
    // that is done resumes with the handler's results; a timed sleeper counts
    // frameDelta seconds down and resumes at 0 or less; a ready thread
    // resumes with no values.
    static void UpdateThreads(float frameDelta);
    // Disposes of every dead thread that nothing counts; one that is still
    // counted is kept and reported on every call.
    static void ReapDeadThreads();
    // A handler nobody waits on any more: deleted when done, else abandoned
    // to the orphans.
    static void ReleaseSleepHandler(ScriptSleepHandler* handler);
    // Updates the abandoned sleep handlers and deletes those that are done.
    static void PollOrphanedSleepHandlers();
    static int GetOrphanedSleepHandlerCount() { return sRuntimeState.mOrphanedSleepHandlers.GetCount(); }

    // Shutdown only: deletes every plain object, kills and disposes of every
    // thread.
    static void ReleaseAllScriptObjects();
    // After the state is closed: deletes what is left on the dead-object list.
    static void DeleteDeadScriptObjects();
    static void ClearCurrentThread();

    // ---- the per-frame update ----
    // (in ScriptUpdate.cpp)

    // The script runtime's share of an engine frame (main thread): the
    // partial collection step, the orphaned sleep handlers, the deferred
    // callbacks, a queued load (or the first state), the thread walk with
    // the frame clock's delta, and reaping.
    static void Update();

    // ---- running script text ----
    // (in calls/ScriptCommands.cpp)

    // Runs a text as a new script thread on the running thread's state (else
    // the main state) and gives what its first run left, each through
    // tostring: its results, or its error text. ["FAILED"] (with a line on
    // "ScriptOutput") when it does not compile; empty without a state.
    // `failedWhileRunning`, when given, tells whether the first run ended in
    // an error, so a caller can tell an error text from a returned one.
    static DCArray<String> ExecuteCommand(const String& text, bool* failedWhileRunning = nullptr);
    // Compiles a text on the main state and starts it as a script thread;
    // empty when there is no state or the text does not compile.
    static Ptr<ScriptObject> StartThreadFromText(const String& text);

    // ---- calls into scripts ----
    // (in calls/ScriptCalls.cpp, calls/ScriptDiagnostics.cpp)
    // Every call leaves the stack it was made on as it found it (CallOnStack
    // excepted) and drops the error text of a failing call. Each is safe
    // without a main state: nothing is called. Main thread only; workers post
    // through ScriptCallbackQueue.

    // Plain protected calls for the scope (a caller that cannot wait for a
    // thread that sleeps); the setting before comes back after.
    class PlainCallScope {
    public:
        PlainCallScope() : mbThreadCalls(sRuntimeState.mbThreadCalls) { sRuntimeState.mbThreadCalls = false; }
        ~PlainCallScope() { sRuntimeState.mbThreadCalls = mbThreadCalls; }
        PlainCallScope(const PlainCallScope&) = delete;
        PlainCallScope& operator=(const PlainCallScope&) = delete;

    private:
        bool mbThreadCalls;
    };

    // Whether the global (raw lookup) is a function; false for an empty name
    // or without a state. Silent; the stack is unchanged.
    static bool FunctionExists(const String& name);
    // Pushes the global function and stores its stack index in *index. When
    // the global is no function: prints `Function "name" does not exist.` on
    // "ScriptError", pushes nothing and returns false.
    static bool PushGlobalFunction(lua_State* L, const String& name, int* index);
    // Runs the function at index with every value above it as arguments (a
    // new script thread, or lua_pcall when mbThreadCalls is clear) and
    // leaves the top at index - 1.
    static void ExecuteCall(lua_State* L, int index);
    // The global function without arguments, through ExecuteCall.
    static void ExecuteFunction(const String& name);
    // The global function with the tables of a and b (each only when not
    // null, in this order), through ExecuteCall. Both are let go of before
    // the call, which may delete them with their owners.
    static void CallFunctionWithObjects(const String& name, Ptr<ScriptObject> a, Ptr<ScriptObject> b);
    // The global function as a plain protected call without arguments, never
    // a thread: a function that sleeps fails at its yield, silently.
    static void CallFunctionNoThread(const String& name);

    // A reference (in the globals table) to the global's value, taken even
    // when it is no function (then "Lua Function <name> can not be found!" on
    // "ScriptOutput"); 0 for an empty name or without a state, and for a nil
    // global (luaL_ref's nil reference).
    static int ReferenceFunction(const String& name);
    // Drops a reference taken on the main state; nothing without a state,
    // for -1 and 0, and for a key that is no live reference.
    static void ReleaseReference(int ref);
    // The referenced function with the text, as a plain protected call.
    static void CallReferenceWithString(int ref, const String& text);
    // The referenced function with one or two texts, through ExecuteCall.
    static void ExecuteReferenceWithString(int ref, const String& text);
    static void ExecuteReferenceWithStrings(int ref, const String& a, const String& b);

    // Pushes onto L the global of that name, or the field of the value at
    // index, as scripts read it (metamethods included), in protected mode:
    // a metamethod that raises or yields gives nil, and its error goes to
    // "ScriptError". Engine lookups after scripts have run use these, since
    // a script may have given the globals table a metatable.
    static void PushGlobal(lua_State* L, const char* name);
    static void PushField(lua_State* L, int index, const char* name);
    // Prints the error text on top of L (popped) on "ScriptError", after
    // `where` and ": ".
    static void ReportErrorOnTop(lua_State* L, const char* where);

    // lua_pcall (all results, no handler) of the function at index with the
    // values above it. The results, or the error text, stay on L for the
    // caller, who restores the top. Returns the lua_pcall status.
    static int CallOnStack(lua_State* L, int index);
    // Moves the top n values of from onto to (which gets room for them).
    static void MoveValues(lua_State* from, lua_State* to, int n);

    // The console set to "ScriptOutput" / "ScriptError" at the level, for
    // streaming; a disabled console when the engine has none.
    static ConsoleBase& OutputStream(int level);
    static ConsoleBase& ErrorStream(int level);
    // Diagnostics the engine offers to tools: "*** LuaRuntimeError: <text>"
    // on the console, and the call stack of L, one "\t<level>  <name>()
    // <source>:<line>" line per level.
    static void ReportRuntimeError(const char* text);
    static String DumpCallStack(lua_State* L);

    // What the manager keeps between calls (ScriptRuntimeState.h), for
    // reading: the thread running now, the load under way, the heap's share.
    static const ScriptRuntimeState& Runtime() { return sRuntimeState; }

private:
    friend class ScriptManagerInternals;
    static ScriptRuntimeState sRuntimeState;

    // Reports the errors of finalisers, which Lua drops after the report.
    static void InstallCollectorHooks();
    // Forgets every reference slot: the state that held them is new or gone.
    static void ResetReferenceSlots();
    static void ReleaseStateReferences(lua_State* L);
    static void RunBuiltInChunks(lua_State* L);
    static void CreateMetaTables(lua_State* L);
    // Makes os.execute, io.popen, package.loadlib, newproxy and the debug
    // library (but traceback) inert and lets require find only Lua modules,
    // through the engine's loader.
    static void InstallSandbox(lua_State* L);
};

// Deletes an object through its virtual destructor; null is ignored.
template <class T>
void DeleteObject(T* object)
{
    delete object;
}
