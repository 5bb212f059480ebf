#include "script/QueuedScriptCallback.h"

#include "core/memory/Heap.h"
#include "lua.h"
#include "meta/MetaClassDescription.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

QueuedScriptCallback::QueuedScriptCallback(const String& functionName) : mFunctionName(functionName) {}

QueuedScriptCallback::~QueuedScriptCallback()
{
    for (const WeakPointer<ScriptObject>& twin : mArgumentTwins)
        ScriptManager::ReleaseScriptObject(twin.get());
    for (Argument& argument : mArguments) {
        if (!argument.mpValue)
            continue;
        argument.mpType->Destroy(argument.mpValue);
        Heap::Free(argument.mpValue);
    }
}

void QueuedScriptCallback::AddArgument(const void* value, MetaClassDescription* type)
{
    if (!value || !type)
        return;
    // A type that cannot be copied travels as nil, so the arguments after it
    // keep their places; so does a copy the heap refuses.
    void* copy = nullptr;
    if (type->mLifecycle && type->mLifecycle->CopyConstruct) {
        copy = Heap::Alloc(type->mSize);
        if (copy)
            type->CopyConstruct(copy, value);
    }
    if (!mArguments.Add({copy, type}) && copy) {
        type->Destroy(copy);
        Heap::Free(copy);
    }
}

void QueuedScriptCallback::PushArguments(lua_State* L)
{
    lua_checkstack(L, mArguments.GetSize() + 1);
    for (Argument& argument : mArguments) {
        if (!argument.mpValue) {
            lua_pushnil(L);
            continue;
        }
        const Ptr<ScriptObject> twin = ScriptManager::PushMetaValue(L, argument.mpValue, argument.mpType);
        // Handles stand for their cache record, which is not the copy's.
        const auto* bound = static_cast<const char*>(twin ? twin->GetObject() : nullptr);
        const auto* copy = static_cast<const char*>(argument.mpValue);
        if (bound && bound >= copy && bound < copy + argument.mpType->mSize)
            mArgumentTwins.Add(WeakPointer<ScriptObject>(twin.get()));
    }
}
