#pragma once

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/text/String.h"

struct lua_State;
class MetaClassDescription;

// A call of a global Lua function with copies of its arguments, made on any
// thread and posted to ScriptCallbackQueue, which owns and deletes it.
class QueuedScriptCallback : public ListNode<QueuedScriptCallback, 0> {
public:
    // An empty name calls nothing.
    explicit QueuedScriptCallback(const String& functionName);
    ~QueuedScriptCallback();
    QueuedScriptCallback(const QueuedScriptCallback&) = delete;
    QueuedScriptCallback& operator=(const QueuedScriptCallback&) = delete;

    // Appends a copy of the value, made with the type's copy operation in a
    // main-heap block; the caller keeps its value. Ignored for a null value
    // or type.
    void AddArgument(const void* value, MetaClassDescription* type);
    // Pushes every argument in order as the value bridge converts it.
    void PushArguments(lua_State* L);

    const String& GetFunctionName() const { return mFunctionName; }
    int GetArgumentCount() const { return mArguments.GetSize(); }

private:
    struct Argument {
        void* mpValue;
        MetaClassDescription* mpType;
    };

    String mFunctionName;
    DCArray<Argument> mArguments;
};
