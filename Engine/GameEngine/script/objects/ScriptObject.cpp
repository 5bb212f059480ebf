/*
 * Ties a script object to what it stands for (an engine object, a symbol or a coroutine) and to
 * its Lua table, and keeps it on the right list. An object is on at most one of the objects,
 * threads and dead lists, and the list bits of mFlags name which. MoveToList is where objects
 * change lists; it also refreshes the additional list of dead threads. SetKind, SetObject and
 * SetSymbol change what the object stands for, and the destructor undoes these ties in an order
 * that matters.
 */
#include "script/objects/ScriptObject.h"

#include "core/console/Invariant.h"
#include "core/memory/TypeBlockPool.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "resource/HandleObjectInfo.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "script/state/ScriptConsole.h"
#include "shell/seams/SceneSeam.h"

namespace {

ScriptObject::List sObjects;
ScriptObject::List sThreads;
ScriptObject::List sDeadObjects;
ScriptObject::DeadThreadList sDeadThreads;
// Counts up each time an object joins the threads list and is never reset, so a higher serial
// means a later joining.
uint64_t sThreadsListSerial = 0;

// Any flag but the two tested gives the objects list, 0 included, so callers must rule out 0
// first.
ScriptObject::List& ListFor(uint32_t listFlag)
{
    if (listFlag == ScriptObject::eOnThreadsList)
        return sThreads;
    if (listFlag == ScriptObject::eOnDeadList)
        return sDeadObjects;
    return sObjects;
}

// The type's own script lock or unlock; the default does nothing.
void RunScriptLockOperation(void* object, MetaClassDescription* type, int id)
{
    if (!object || !type)
        return;
    if (MetaOperation operation = type->GetOperation(id))
        operation(object, type, nullptr, nullptr);
}

} // namespace

ScriptObject::List& ScriptObject::GetObjectsList()
{
    return sObjects;
}

ScriptObject::List& ScriptObject::GetThreadsList()
{
    return sThreads;
}

ScriptObject::List& ScriptObject::GetDeadList()
{
    return sDeadObjects;
}

ScriptObject::DeadThreadList& ScriptObject::GetDeadThreadsList()
{
    return sDeadThreads;
}

// Brings the list of dead threads in line with the flags and the run state. An object belongs
// there while it is on the threads list and its run state is eDead. When nothing has changed the
// call does nothing, so it may be repeated freely.
void ScriptObject::UpdateDeadThreadEntry()
{
    using DeadLinks = ListNode<ScriptObject, 1>;
    // The head has no predecessor, so a link test alone would miss it.
    const bool listed = sDeadThreads.GetHead() == this || static_cast<DeadLinks*>(this)->mpPrev;
    const bool belongs = (mFlags & eOnThreadsList) && GetRunState() == eDead;
    if (listed == belongs)
        return;
    if (!belongs) {
        sDeadThreads.Remove(this);
        return;
    }
    // Threads die in about the order they were made: the place is near the tail.
    ScriptObject* after = sDeadThreads.GetTail();
    // Keeps the list sorted by serial. With 3, 7 and 9 listed, serial 8 passes 9, stops at 7 and
    // goes in before 9; serial 2 passes them all and goes in before the head.
    while (after && after->mThreadsListSerial > mThreadsListSerial)
        after = DeadThreadList::Prev(after);
    sDeadThreads.Insert(after ? DeadThreadList::Next(after) : sDeadThreads.GetHead(), this);
}

ScriptObject::ScriptObject()
{
    // Linked directly, since a new object is on no list yet. The flag must agree with the link, or
    // a later MoveToList would look in the wrong list.
    sObjects.PushBack(this);
    mFlags = eOnObjectsList;
}

ScriptObject* ScriptObject::New()
{
    return TypeBlockPool<ScriptObject>::New();
}

// The counterpart of New: the block goes back to the pool it was taken from.
void ScriptObject::operator delete(void* block)
{
    TypeBlockPool<ScriptObject>::Get().Free(block);
}

ScriptObject::~ScriptObject()
{
    // Comes first so that no list, nor a walk over the threads, can still reach the object while
    // it is taken apart. With the list flags gone, the entry among the dead threads goes too.
    MoveToList(0);
    if (mKind == eKindThread) {
        // Reaping drops the wait first; a thread deleted any other way must
        // not leave a wake-up callback holding it, nor lose its handler.
        ClearWait();
        ReleaseCoroutineRef();
    }
    // Must come before the table reference is released, because SetObject uses it to clear mProps.
    // The test on the kind matters as well: for another kind SetObject would call SetKind, which
    // could put the dying object back on a list.
    if (mKind == eKindObject)
        SetObject(nullptr, nullptr);

    lua_State* L = ScriptManager::GetState();
    if (mTableRef != -1 && L) {
        lua_checkstack(L, 4);
        // References are integer keys in the globals table, read raw so that no metamethod runs.
        lua_rawgeti(L, LUA_GLOBALSINDEX, mTableRef);
        // A slot a script overwrote holds no table of ours to unbind.
        if (lua_istable(L, -1)) {
            ScriptManager::PushScriptObjectKey(L);
            lua_rawget(L, -2);
            // Emptied only if it still points here; a cell that names another object is left
            // alone.
            if (ScriptObject** cell = ToCell(L, -1, false); cell && *cell == this)
                *cell = nullptr;
            lua_pop(L, 1);
            ScriptManager::PushScriptObjectKey(L);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
        ScriptManager::ReleaseReference(mTableRef);
    }
    // The collector's own finaliser has emptied the cell already.
    if (L && !HasFlag(eCollected))
        ReleaseAnchoredCell(L, true);
    mTableRef = -1;
    // The collector's userdata lives until its finaliser has run, and the
    // state that owns it until it is closed.
    if (mpCollectorCell && L && *mpCollectorCell == this)
        *mpCollectorCell = nullptr;
    mpCollectorCell = nullptr;
    mpSleepHandler = nullptr;
    mOwnerLock.Clear();
}

void ScriptObject::MoveToList(uint32_t listFlag)
{
    const uint32_t current = mFlags & eListFlags;
    // Staying on the same list keeps both the place in it and the serial.
    if (current == listFlag)
        return;
    if (current) {
        List& list = ListFor(current);
        // A walk over the threads may be standing on this object. It is moved on while the link to
        // the next one still exists, and the flag records that the step has been taken.
        if (this == spThreadWalkAt) {
            spThreadWalkAt = List::Next(this);
            sbThreadWalkAdvanced = true;
        }
        // The flags name the one list the object is on; linking it anew
        // while it is still on another would corrupt both.
        CHECK_OR_RETURN(list.Remove(this));
        mFlags &= ~eListFlags;
    }
    if (listFlag) {
        ListFor(listFlag).PushBack(this);
        mFlags |= listFlag;
        if (listFlag == eOnThreadsList)
            mThreadsListSerial = ++sThreadsListSerial;
    }
    UpdateDeadThreadEntry();
}

// Being detached outweighs the kind. An object that is neither detached nor of the object or
// thread kind, such as a symbol, stays on the list it is on.
void ScriptObject::UpdateLists()
{
    if (IsDetached())
        MoveToList(eOnDeadList);
    else if (mKind == eKindObject)
        MoveToList(eOnObjectsList);
    else if (mKind == eKindThread)
        MoveToList(eOnThreadsList);
}

void ScriptObject::SetKind(int32_t kind)
{
    if (kind == mKind)
        return;
    // Set before UpdateLists, which chooses the list by it.
    mKind = kind;
    UpdateLists();
}

// Lets go of the old object before taking the new one: its unlock operation and address mapping
// need the old pointer and type, which are overwritten further down. A null object just lets go,
// leaving the kind as eKindObject with nothing behind it.
void ScriptObject::SetObject(void* object, MetaClassDescription* type)
{
    if (mpObject) {
        lua_State* L = ScriptManager::GetState();
        if (mTableRef != -1 && L && mpObjectDescription &&
            mpObjectDescription == SceneSeam::Get().GetAgentDescription()) {
            lua_checkstack(L, 3);
            lua_rawgeti(L, LUA_GLOBALSINDEX, mTableRef);
            // Raw: a metamethod a script gave the table must not run here.
            if (lua_istable(L, -1)) {
                lua_pushliteral(L, "mProps");
                lua_pushnil(L);
                lua_rawset(L, -3);
            }
            lua_pop(L, 1);
        }
        RunScriptLockOperation(mpObject, mpObjectDescription, eMetaOpScriptUnlock);
        UnmapAddress(mpObject, this);
    }
    if (mKind != eKindObject)
        SetKind(eKindObject);
    mpObject = object;
    mpObjectDescription = type;
    if (object) {
        RunScriptLockOperation(object, type, eMetaOpScriptLock);
        MapAddress(object, this);
    }
}

void ScriptObject::SetSymbol(Symbol symbol)
{
    SetKind(eKindSymbol);
    mSymbol = symbol;
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    const int table = PushToLua(L, true);
    // Both branches use up the one value pushed here, the metatable or whatever was found in its
    // place, so the last pop removes the table and leaves the stack level.
    if (ScriptManager::PushReferenceOfType(L, ScriptManager::GetMetaTableRef(ScriptManager::eSymbolMetaTable),
                                           LUA_TTABLE, "SymbolMetaTable"))
        lua_setmetatable(L, table);
    else
        lua_pop(L, 1);
    lua_pop(L, 1);
}

// The reference keeps the coroutine from being collected, so the state pointer is cleared along
// with it and cannot dangle. With -1 standing for no reference, a second call releases nothing.
void ScriptObject::ReleaseCoroutineRef()
{
    if (mCoroutineRef != -1) {
        ScriptManager::ReleaseReference(mCoroutineRef);
        mCoroutineRef = -1;
    }
    mpCoroutineState = nullptr;
}

// Needs a running script thread to give the location; without one nothing is written.
void ScriptObject::ReportWrongType()
{
    if (!ScriptManagerInternals::Runtime().mpCurrentThreadState)
        return;
    String line = ScriptManager::GetErrorLocation(ScriptManagerInternals::Runtime().mpCurrentThreadState);
    line += ": ScriptObject is not of requested type.\n";
    ScriptConsoleWrite(0, "ScriptError", line);
}

String ScriptObject::GetTypeName() const
{
    if (mKind == eKindThread) {
        switch (GetRunState()) {
        case eDead: return "Dead Thread";
        case eReady: return "Executing Thread";
        case eSleeping: return "Sleeping Thread";
        default: return String();
        }
    }
    if (mKind == eKindSymbol)
        return "Symbol";
    if (!mpObjectDescription)
        return String();
    // A handle is named after the type it refers to, as "Handle<T>" for a type T, or "Handle<>"
    // when the record or its type is null.
    if (mpObjectDescription == GetMetaClassDescription<HandleObjectInfo>()) {
        const auto* record = static_cast<const HandleObjectInfo*>(mpObject);
        String name = "Handle<";
        if (record && record->mpObjectDescription)
            name += record->mpObjectDescription->GetTypeName();
        name += ">";
        return name;
    }
    return mpObjectDescription->GetTypeName();
}
