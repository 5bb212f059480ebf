#pragma once

#include <cstdint>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resource/HandleLock.h"

struct lua_State;
class MetaClassDescription;
class PlaybackController;
class PropertySet;
class ScriptSleepHandler;

// The engine-side twin of what a script holds: an engine object (kind 1), a
// symbol value (kind 2) or a script thread (kind 3). Scripts see only its Lua
// table, whose "__ScriptObject" userdata holds the pointer back to it.
//
// Every object is on exactly one of three lists: live plain objects, live
// threads, and detached objects waiting for the Lua collector. Main thread
// only, like the Lua state.
//
// Make objects with New and delete them with delete (they return to the
// "ScriptObject" pool). The reference count is kept by Ptr<ScriptObject> and
// reaching 0 deletes nothing: the owner (the runtime, the Lua collector or the
// engine object's subsystem) decides when an object goes.
class ScriptObject : public ListNode<ScriptObject, 0>, public ListNode<ScriptObject, 1>, public WeakPointerID {
public:
    static constexpr TypePoolCounts kBlockPool = {"ScriptObject", 8192, 2048};

    enum Kind : int32_t { eKindObject = 1, eKindSymbol = 2, eKindThread = 3 };

    enum Flag : uint32_t {
        eDetached = 0x1,
        eCollected = 0x2,
        eSleepNotAllowed = 0x100,
        eOnObjectsList = 0x200,
        eOnThreadsList = 0x400,
        eOnDeadList = 0x800,
        eListFlags = eOnObjectsList | eOnThreadsList | eOnDeadList,
    };

    // The low three bits of the wait word.
    enum RunState : uint32_t { eReady = 1, eSleeping = 2, eDead = 4, eRunStateMask = 7 };
    // What a sleeping thread waits for; at most one is set.
    enum WaitKind : uint32_t {
        eWaitPlain = 0x10,
        eWaitTimed = 0x20,
        eWaitController = 0x40,
        eWaitDialog = 0x80,
        eWaitSleepHandler = 0x100,
        eWaitKindMask = 0x1F0,
    };

    // Class flag of a type whose twins are left to the Lua collector at their
    // first push.
    static constexpr uint32_t kLeaveToLuaCollector = 0x800;

    using List = LinkedList<ScriptObject, 0>;
    // The dead threads of the threads list, in that list's order: what
    // reaping walks, so that it never walks the living.
    using DeadThreadList = LinkedList<ScriptObject, 1>;

    // A new kind-1 object on the objects list; null when the pool is exhausted.
    static ScriptObject* New();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;
    // Leaves its list, unbinds (script unlock, address map), empties its Lua
    // table so a script still holding it holds a plain table, and drops any
    // wait of a thread. Clears the pointer in its userdata, so neither the
    // collector nor a reader ever reaches a deleted object.
    ~ScriptObject() override;
    static void operator delete(void* block);

    void ModifyRefCount(int delta) { mRefCount += delta; }
    int32_t GetRefCount() const { return mRefCount; }

    int32_t GetKind() const { return mKind; }
    // Changing the kind files the object on the list it now belongs on.
    void SetKind(int32_t kind);
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool IsDetached() const { return HasFlag(eDetached); }

    // Detached objects belong on the dead-object list; otherwise kind 1 on the
    // objects list and kind 3 on the threads list; kind 2 stays where it is.
    void UpdateLists();

    // Binds the twin to an engine object (null unbinds): script unlock and
    // unmapping of the old one, script lock and mapping of the new one.
    void SetObject(void* object, MetaClassDescription* type);
    void* GetObject() const { return mpObject; }
    MetaClassDescription* GetObjectDescription() const { return mpObjectDescription; }

    // Makes this a symbol object whose table compares through SymbolMetaTable.
    void SetSymbol(Symbol symbol);
    Symbol GetSymbol() const { return mSymbol; }

    // Pushes the object's table onto L (creating it on the main state first)
    // and returns its stack index; 0 and nothing pushed without a main state.
    // Without keepAttached, a bound object whose type leaves its twins to the
    // Lua collector is detached at once (the table stays pushed).
    int PushToLua(lua_State* L, bool keepAttached);
    // Gives up the engine's hold on the table: the userdata gets the collector
    // metatable, the object moves to the dead-object list and is deleted when
    // the collector finalises the userdata. With tableOnTop the table is the
    // value on top of L; otherwise it is pushed and popped here.
    void DetachFromLua(lua_State* L, bool tableOnTop);
    // A new table on the main state, referenced from the globals table.
    void CreateTable();
    int32_t GetTableRef() const { return mTableRef; }

    // ": ScriptObject is not of requested type." on "ScriptError", only while
    // a script thread runs. Callers test the bound type themselves.
    static void ReportWrongType();

    // "Executing Thread", "Sleeping Thread", "Dead Thread", "Symbol",
    // "Handle<" resource type ">", the bound type's name, or empty.
    String GetTypeName() const;

    // ---- script threads ----

    uint32_t GetRunState() const { return mWaitFlags & eRunStateMask; }
    uint32_t GetWaitKind() const { return mWaitFlags & eWaitKindMask; }
    // Ready and dead drop the current wait first.
    void SetRunState(uint32_t state);
    // Drops what the thread waits for: the controller's wake-up callback and
    // count, the dialog wake-up callbacks, the sleep handler (deleted when done,
    // else abandoned to the orphans); the wait kind is cleared.
    void ClearWait();
    void SetWaitKind(uint32_t kind) { mWaitFlags = (mWaitFlags & ~eWaitKindMask) | kind; }

    // The wake-up callbacks' targets: each wakes the thread with no values.
    void WakeFromController(PlaybackController* controller);
    void WakeFromDialog(int dialogInstanceId);
    void WakeFromDlg(int dlgInstanceId);

    int32_t GetSleepCount() const { return mSleepCount; }
    float GetSecondsLeft() const { return mSecondsLeft; }
    PlaybackController* GetController() const { return mpController; }
    ScriptSleepHandler* GetSleepHandler() const { return mpSleepHandler; }
    int32_t GetCoroutineRef() const { return mCoroutineRef; }
    lua_State* GetCoroutineState() const { return mpCoroutineState; }

    // ---- the three lists ----

    static List& GetObjectsList();
    static List& GetThreadsList();
    static List& GetDeadList();
    static DeadThreadList& GetDeadThreadsList();

private:
    friend class ScriptManager;
    template <class T>
    friend class TypeBlockPool;

    ScriptObject();
    void MoveToList(uint32_t listFlag);
    // Keeps the dead-thread list in step with the run state and the list.
    void UpdateDeadThreadEntry();
    void ReleaseCoroutineRef();

    // The address map (one twin per bound address).
    static void MapAddress(void* object, ScriptObject* twin);
    // Erases the entry only while it still names this twin.
    static void UnmapAddress(void* object, ScriptObject* twin);

    // The pointer cell of the userdata at index when it is one of ours: one
    // pointer large, with no metatable or the collector's (withCollector:
    // only the collector's). Null for anything else, so a script cannot pass
    // some other userdata off as a script object.
    static ScriptObject** ToCell(lua_State* L, int index, bool withCollector);

    // The userdata cell of a bound object is also held in the registry, out
    // of scripts' reach, until the collector takes it over or the object
    // goes: a script can overwrite the table's slot in the globals table and
    // keep the table, so that slot cannot be trusted to find the cell.
    // Pushes the held cell (nil when none).
    void PushAnchoredCell(lua_State* L);
    // Empties the held cell, when it still names this object, and lets it go.
    void ReleaseAnchoredCell(lua_State* L, bool empty);

    // The thread walk of the script update: the thread being handled, or the
    // one that took its place when it left the threads list meanwhile.
    static inline ScriptObject* spThreadWalkAt = nullptr;
    static inline bool sbThreadWalkAdvanced = false;

public:
    int32_t mRefCount = 0;
    // The started function's stack index and argument count, for the first run.
    int32_t mThreadStartIndex = 0;
    int32_t mThreadArgCount = 0;
    int32_t mKind = eKindObject;
    uint32_t mFlags = 0;
    // Key of the table in the globals table of the main state; -1 for none.
    int32_t mTableRef = -1;
    void* mpObject = nullptr;
    MetaClassDescription* mpObjectDescription = nullptr;
    // Keeps the property set that owns the container this object stands for.
    HandleLock<PropertySet> mOwnerLock;
    Symbol mSymbol;

    // Grows with each entry into the threads list: that list's order.
    uint64_t mThreadsListSerial = 0;
    // The thread record: run state and wait kind, then what is waited for.
    uint32_t mWaitFlags = 0;
    int32_t mSleepCount = 0;
    int32_t mCoroutineRef = -1;
    PlaybackController* mpController = nullptr; // holds one count of it
    float mSecondsLeft = 0.0f;
    int32_t mDlgInstanceId = -1;
    int32_t mDialogInstanceId = -1;
    ScriptSleepHandler* mpSleepHandler = nullptr; // owned while set

private:
    // The coroutine's own state, valid while mCoroutineRef holds it.
    lua_State* mpCoroutineState = nullptr;
    // Set while the thread's coroutine runs (itself or a thread it resumed).
    bool mbRunning = false;
    // The pointer cell of the userdata handed to the collector: its finaliser
    // deletes this object, so the cell outlives it.
    ScriptObject** mpCollectorCell = nullptr;
};
