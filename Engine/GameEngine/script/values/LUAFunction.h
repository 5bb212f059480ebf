#pragma once

#include <cstddef>
#include <cstdint>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"

struct lua_State;
class MetaClassDescription;

// A Lua function kept by the engine to call later: a callback that runs the
// function, as a new script thread by default, with the value it is called
// with as its one argument. The function is held by a reference in the
// globals table of the main state (-1: none, and then a call does nothing).
//
// Every live LUAFunction is on one list so that ReleaseAll can drop all
// references before the Lua state closes. Objects come from the
// "LUAFunction" pool (new returns null when it is exhausted); whoever keeps
// one owns it (callback lists delete theirs). Main thread only.
class LUAFunction : public FunctionBase, public ListNode<LUAFunction, 0> {
public:
    static constexpr TypePoolCounts kBlockPool = {"LUAFunction", 256, 256};
    static constexpr uint32_t kCallForm = 16;

    using LiveList = LinkedList<LUAFunction, 0>;

    // No function.
    LUAFunction();
    // The value the global has now (see SetFunctionName).
    explicit LUAFunction(const String& functionName);
    // Takes over the value at the index of the main state: references it and
    // pops the top value, which the caller has put there.
    explicit LUAFunction(int mainStateIndex);
    // References the value at the index of L (see ReferenceFromStack).
    LUAFunction(lua_State* L, int index);
    ~LUAFunction() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Equal to another LUAFunction holding the same reference or a value
    // raw-equal to this one's.
    bool IsEqual(const FunctionBase* other) const override;
    MetaClassDescription* GetArgumentDescription() const override;
    // Runs the function with the value pushed as the script sees it; errors
    // inside the function are not reported.
    void Call(void* value, MetaClassDescription* valueDescription) override;
    // Runs the function with no arguments at all.
    void CallWithoutArguments();

    // References a copy of the value at the index of L (any Lua thread of the
    // state), dropping the reference held before.
    virtual void ReferenceFromStack(lua_State* L, int index);
    // Drops the reference, then references the value the global of that name
    // has now (later assignments to the global are not seen); an empty name
    // or a nil global leaves no reference.
    virtual void SetFunctionName(const String& functionName);
    // Drops the reference; a call does nothing afterwards.
    virtual void ReleaseReference();

    int32_t GetReference() const { return mLuaRef; }

    // Drops the reference of every live LUAFunction, from the oldest. Key
    // callbacks leave their property sets, which delete them.
    static void ReleaseAll();
    static const LiveList& GetLiveList();

    static const char* GetMetaTypeName() { return "LUAFunction"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description) { return description; }

protected:
    // Pushes the referenced value on the main state and returns its index;
    // 0, with nothing pushed, without a reference or a state.
    int PushFunction() const;

    int32_t mLuaRef = -1;
};
