#pragma once

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"

struct lua_State;
class MetaClassDescription;
class ScriptObject;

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
    // Pushes every argument in order as the value bridge converts it. A
    // script object made for a copy (or a part of it) stands for nothing once
    // the callback is deleted: a script that kept it holds no object.
    void PushArguments(lua_State* L);

    const String& GetFunctionName() const { return mFunctionName; }
    int GetArgumentCount() const { return mArguments.GetSize(); }

    // A console line the main thread prints before the call (a worker's own
    // lines would be dropped); printed with an empty name too. `channel` is
    // a literal.
    void SetConsoleLine(const char* channel, const String& line)
    {
        mpLineChannel = channel;
        mConsoleLine = line;
    }
    const String& GetConsoleLine() const { return mConsoleLine; }
    const char* GetConsoleLineChannel() const { return mpLineChannel; }

private:
    struct Argument {
        void* mpValue;
        MetaClassDescription* mpType;
    };

    String mFunctionName;
    String mConsoleLine;
    const char* mpLineChannel = nullptr;
    DCArray<Argument> mArguments;
    // The twins the push bound to the copies: unbound before the copies go.
    DCArray<WeakPointer<ScriptObject>> mArgumentTwins;
};
