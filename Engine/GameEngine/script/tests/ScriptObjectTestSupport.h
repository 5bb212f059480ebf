#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "containers/Callbacks.h"
#include "core/memory/TypeBlockPool.h"
#include "core/seams/Seam.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/PropertySet.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptTestSupport.h"
#include "script/threads/ScriptSleepHandler.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/DlgSeam.h"
#include "shell/seams/SceneSeam.h"

namespace script_test {

// An engine object scripts can hold: counts its script locks and names itself.
// Like every such object it lets its twin go when it goes, so no twin is left
// bound to a test's stack.
struct TestObject {
    std::string mName = "thing";
    int mScriptLocks = 0;

    TestObject() = default;
    TestObject(const TestObject& other) = default;
    TestObject& operator=(const TestObject& other) = default;
    ~TestObject() { ScriptManager::ReleaseScriptObject(this); }

    static const char* GetMetaTypeName() { return "ScriptTest::TestObject"; }
    static MetaOpResult Lock(void* object, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        ++static_cast<TestObject*>(object)->mScriptLocks;
        return eMetaOp_Succeed;
    }
    static MetaOpResult Unlock(void* object, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        --static_cast<TestObject*>(object)->mScriptLocks;
        return eMetaOp_Succeed;
    }
    static MetaOpResult Name(void* object, MetaClassDescription*, MetaMemberDescription*, void* name)
    {
        *static_cast<String*>(name) = static_cast<TestObject*>(object)->mName.c_str();
        return eMetaOp_Succeed;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaOperationDescription sOperations[3];
        d->mLifecycle = &MetaLifecycle<TestObject>::kTable;
        d->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock, &Lock);
        d->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock, &Unlock);
        d->InstallSpecializedOperation(&sOperations[2], eMetaOpGetObjectName, &Name);
        return d;
    }
};

// A type whose twins are left to the Lua collector at their first push.
struct CollectedObject {
    static const char* GetMetaTypeName() { return "ScriptTest::CollectedObject"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mFlags |= ScriptObject::kLeaveToLuaCollector;
        return d;
    }
};

// Stands for an agent of the scene library.
struct FakeAgent {
    Handle<PropertySet> mProps;
    String mName;
    static const char* GetMetaTypeName() { return "Agent"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
    Agent* AsAgent() { return static_cast<Agent*>(static_cast<void*>(this)); }
};

class FakeAgentSeam : public SceneSeam {
public:
    MetaClassDescription* GetAgentDescription() override { return GetMetaClassDescription<FakeAgent>(); }
    Handle<PropertySet> AgentGetAgentProps(Agent* agent) override
    {
        return static_cast<FakeAgent*>(static_cast<void*>(agent))->mProps;
    }
    String AgentGetName(Agent* agent) override { return static_cast<FakeAgent*>(static_cast<void*>(agent))->mName; }
};

// A playback controller: a count, and end callbacks it calls when it ends.
struct FakeController {
    int mRefCount = 0;
    Callbacks mEndCallbacks;

    void End() { mEndCallbacks.Call(this, nullptr); }
    PlaybackController* AsController() { return static_cast<PlaybackController*>(static_cast<void*>(this)); }
    static FakeController* From(PlaybackController* c) { return static_cast<FakeController*>(static_cast<void*>(c)); }
};

// Removes and deletes the first callback of the list equal to `like`.
inline void RemoveEqualCallback(Callbacks& list, const FunctionBase& like)
{
    for (FunctionBase* c = list.GetHead(); c; c = Callbacks::Next(c)) {
        if (c->IsEqual(&like)) {
            list.Delete(c);
            return;
        }
    }
}

class FakeControllerSeam : public AnimationSeam {
public:
    void PlaybackControllerModifyRefCount(PlaybackController* c, int delta) override
    {
        FakeController::From(c)->mRefCount += delta;
    }
    void PlaybackControllerAddEndCallback(PlaybackController* c, FunctionBase* callback) override
    {
        FakeController::From(c)->mEndCallbacks.Add(callback);
    }
    void PlaybackControllerRemoveEndCallback(PlaybackController* c, const FunctionBase& callback) override
    {
        RemoveEqualCallback(FakeController::From(c)->mEndCallbacks, callback);
    }
};

// Running dialog instances of both systems, by id; ending one calls its end
// callbacks with its id.
class FakeDialogSeam : public DialogSeam, public DlgSeam {
public:
    std::map<int, Callbacks> mDlgInstances;
    std::map<int, Callbacks> mDialogInstances;

    static void End(std::map<int, Callbacks>& instances, int id)
    {
        auto it = instances.find(id);
        if (it != instances.end())
            it->second.Call(&id, GetMetaClassDescription<int>());
    }
    static bool Add(std::map<int, Callbacks>& instances, int id, FunctionBase* callback)
    {
        auto it = instances.find(id);
        if (it == instances.end()) {
            Callbacks::DeleteIfOwned(callback);
            return false;
        }
        it->second.Add(callback);
        return true;
    }
    static void Remove(std::map<int, Callbacks>& instances, int id, const FunctionBase& callback)
    {
        auto it = instances.find(id);
        if (it != instances.end())
            RemoveEqualCallback(it->second, callback);
    }

    bool DlgInstanceAddEndCallback(int id, FunctionBase* c) override { return Add(mDlgInstances, id, c); }
    void DlgInstanceRemoveEndCallback(int id, const FunctionBase& c) override { Remove(mDlgInstances, id, c); }
    bool DialogInstanceAddEndCallback(int id, FunctionBase* c) override { return Add(mDialogInstances, id, c); }
    void DialogInstanceRemoveEndCallback(int id, const FunctionBase& c) override { Remove(mDialogInstances, id, c); }
};

// Engine work a thread sleeps on: done when the test says so; resumes the
// thread with the values it was given. Records what happened to it.
class TestSleepHandler : public ScriptSleepHandler {
public:
    explicit TestSleepHandler(std::vector<std::string>* log) : mpLog(log) {}
    ~TestSleepHandler() override { mpLog->push_back("deleted"); }
    void Update() override
    {
        mpLog->push_back("update");
        if (mbFinishOnUpdate)
            mbDone = true;
    }
    void Abandon() override { mpLog->push_back("abandoned"); }
    int PushResults(lua_State* L) override
    {
        for (const std::string& value : mResults)
            lua_pushstring(L, value.c_str());
        return static_cast<int>(mResults.size());
    }

    std::vector<std::string>* mpLog;
    bool mbFinishOnUpdate = false;
    std::vector<std::string> mResults;
};

// The binding "Sleep(seconds)": a timed sleep of the running thread, the way
// the "...AndWait" script functions sleep.
inline int SleepBinding(lua_State* L)
{
    const float seconds = static_cast<float>(lua_tonumber(L, 1));
    lua_settop(L, 0);
    ScriptManager::SleepForSeconds(ScriptManagerInternals::Runtime().mpCurrentThread, seconds);
    return ScriptManager::YieldThread(L);
}

// Blocks handed out by the "ScriptObject" pool: every live script object.
inline size_t LiveScriptObjects()
{
    BlockPool& pool = TypeBlockPool<ScriptObject>::Get();
    return pool.GetUsedBytes() / pool.GetBlockSize();
}

// A built state with the fake agents, controllers and dialogs installed.
class ScriptObjectTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        mBaseObjects = LiveScriptObjects();
    }

    void TearDown() override
    {
        // Twins go first, then the handles the fake agents hold, then the cache.
        ScriptManager::Shutdown();
        mFakeAgents.clear();
        ScriptTest::TearDown();
        // Shutdown leaves no script object behind.
        EXPECT_EQ(LiveScriptObjects(), mBaseObjects);
        EXPECT_EQ(ScriptObject::GetObjectsList().GetCount(), 0);
        EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
        EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 0);
    }

    // Sets a global to the value on top of the main state (popped).
    void SetGlobal(const char* name) { lua_setfield(L(), LUA_GLOBALSINDEX, name); }
    void PushTwin(const Ptr<ScriptObject>& twin, const char* global)
    {
        twin->PushToLua(L(), false);
        SetGlobal(global);
    }

    // Engine objects outlive the shutdown that releases their twins.
    TestObject& MakeObject(const char* name = "thing")
    {
        mObjects.emplace_back().mName = name;
        return mObjects.back();
    }
    CollectedObject& MakeCollected() { return mCollected.emplace_back(); }
    FakeAgent& MakeAgent() { return mFakeAgents.emplace_back(); }

    std::deque<TestObject> mObjects;
    std::deque<CollectedObject> mCollected;
    std::deque<FakeAgent> mFakeAgents;
    FakeAgentSeam mAgents;
    FakeControllerSeam mControllers;
    FakeDialogSeam mDialogs;
    ScopedSeam<SceneSeam> mAgentScope{&mAgents};
    ScopedSeam<AnimationSeam> mControllerScope{&mControllers};
    ScopedSeam<DialogSeam> mDialogScope{&mDialogs};
    ScopedSeam<DlgSeam> mDlgScope{&mDialogs};
    size_t mBaseObjects = 0;
};

} // namespace script_test
