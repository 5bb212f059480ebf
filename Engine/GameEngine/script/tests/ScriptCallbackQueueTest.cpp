/*
 * Checks the queue that carries script calls from any thread to the thread that runs Lua. A
 * callback is built with a function name and copies of its arguments, handed over with Post, and
 * called when RunPending or ScriptManager::Update drains the queue. Two things are watched: the
 * Lua global "log", to which the test functions append as they run, and the number of live
 * CountedValue copies, which must return to zero once callbacks are gone.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "script/QueuedScriptCallback.h"
#include "script/ScriptCallbackQueue.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

// An argument value that counts its live copies.
struct CountedValue {
    // Atomic because workers create and destroy values while the main thread drains and destroys
    // others.
    static inline std::atomic<int> sLive{0};
    int mValue = 0;

    CountedValue() { ++sLive; }
    explicit CountedValue(int value) : mValue(value) { ++sLive; }
    // Counts the copy like any other construction. Declaring it also means there is no move
    // constructor, so a move is counted as a copy and no value escapes the count.
    CountedValue(const CountedValue& other) : mValue(other.mValue) { ++sLive; }
    ~CountedValue() { --sLive; }

    static const char* GetMetaTypeName() { return "ScriptTest::CountedValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // The lifecycle table is what lets the queue copy and destroy a value known only by its
        // description. Uncopyable sets none.
        d->mLifecycle = &MetaLifecycle<CountedValue>::kTable;
        return d;
    }
};

// A type without a copy operation.
struct Uncopyable {
    static const char* GetMetaTypeName() { return "ScriptTest::Uncopyable"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// Fixture that prepares the Lua functions the callbacks name, and checks after every test that no
// argument copy was left behind.
class ScriptCallbackQueueTest : public ScriptObjectTest {
protected:
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        // The descriptions are built here, on the main thread, before any
        // worker asks for them.
        mpCounted = GetMetaClassDescription<CountedValue>();
        mpUncopyable = GetMetaClassDescription<Uncopyable>();
        lua_register(L(), "PostFromScript", &PostFromScript);
        lua_register(L(), "PostFromWorker", &PostFromWorker);
        lua_register(L(), "Sleep", &SleepBinding);
        // Note writes its argument count and a semicolon, so a call with three arguments adds
        // "3;". A and B ignore their arguments and mark only that they ran, and in which order.
        ASSERT_EQ(Run("log = ''\n"
                      "function Note(...) log = log .. select('#', ...) .. ';' end\n"
                      "function A(...) log = log .. 'A' end\n"
                      "function B(...) log = log .. 'B' end\n"
                      "function Sleeper() log = log .. 'slept' Sleep(1) log = log .. 'woke' end\n"),
                  "");
    }

    void TearDown() override
    {
        // Drops callbacks a test left in the queue. The count is compared only after the queue and
        // the base fixture have let go of what they held.
        ScriptCallbackQueue::Clear();
        ScriptObjectTest::TearDown();
        EXPECT_EQ(CountedValue::sLive, 0);
    }

    // Builds a callback with the given number of counted arguments. The caller passes the pointer
    // to Post and does not delete it. Workers call this too, which works because it only reads
    // mpCounted, set before they start.
    QueuedScriptCallback* Make(const char* name, int countedArguments = 0)
    {
        auto* callback = new QueuedScriptCallback(name);
        for (int i = 0; i < countedArguments; ++i) {
            // Lives for one turn of the loop; the callback keeps its own copy, so each argument
            // raises the live count by one.
            const CountedValue value(i);
            callback->AddArgument(&value, mpCounted);
        }
        return callback;
    }

    // Posts a callback by name, from within a script.
    static int PostFromScript(lua_State* L)
    {
        ScriptCallbackQueue::Post(new QueuedScriptCallback(lua_tostring(L, 1)));
        return 0;
    }
    // Has a worker post a callback by name; true when the post was done
    // within five seconds.
    static int PostFromWorker(lua_State* L)
    {
        // The name is copied out of Lua before the worker starts, so the other thread never
        // touches the Lua state.
        const std::string name = lua_tostring(L, 1);
        auto posted = std::async(std::launch::async,
                                 [name] { ScriptCallbackQueue::Post(new QueuedScriptCallback(name.c_str())); });
        // A post that had to wait for the running drain would miss the time limit and give false.
        // The future's destructor still waits for the worker before this function returns.
        lua_pushboolean(L, posted.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
        return 1;
    }

    MetaClassDescription* mpCounted = nullptr;
    MetaClassDescription* mpUncopyable = nullptr;
};

TEST_F(ScriptCallbackQueueTest, CallbacksFromAWorkerRunInPostingOrderInTheNextUpdate)
{
    std::thread worker([this] {
        ScriptCallbackQueue::Post(Make("A", 1));
        ScriptCallbackQueue::Post(Make("B", 2));
        ScriptCallbackQueue::Post(Make("Note", 3));
    });
    // After the join all three posts are complete, with 1 + 2 + 3 = 6 copies waiting in the queue.
    worker.join();
    // The worker's own values are gone; the copies travel with the callbacks.
    EXPECT_EQ(CountedValue::sLive, 6);
    EXPECT_EQ(Eval("log"), "");
    ScriptManager::Update();
    EXPECT_EQ(Eval("log"), "AB3;");
    EXPECT_EQ(CountedValue::sLive, 0);
    // A second update finds an empty queue, so the log must not grow.
    ScriptManager::Update();
    EXPECT_EQ(Eval("log"), "AB3;");
}

TEST_F(ScriptCallbackQueueTest, ArgumentsKeepTheirPlaces)
{
    const CountedValue value(7);
    auto* callback = new QueuedScriptCallback("Note");
    callback->AddArgument(&value, mpUncopyable); // travels as nil
    callback->AddArgument(&value, mpCounted);
    callback->AddArgument(nullptr, mpCounted); // no value: no argument
    callback->AddArgument(&value, nullptr);
    // Only the first two calls count: the value that cannot be copied holds its place as nil,
    // while a null value or a null description adds nothing. Note then sees 2, because select('#')
    // counts nil arguments.
    EXPECT_EQ(callback->GetArgumentCount(), 2);
    ScriptCallbackQueue::Post(callback);
    ScriptCallbackQueue::RunPending(L());
    EXPECT_EQ(Eval("log"), "2;");
    // The one left is the local value above; the callback's copy went with the callback.
    EXPECT_EQ(CountedValue::sLive, 1);
}

// The copies travel with the callback and go with it: a script that kept an
// argument keeps a script object that stands for nothing.
TEST_F(ScriptCallbackQueueTest, AKeptArgumentOutlivesItsCopyUnbound)
{
    ASSERT_EQ(Run("function Keep(value) kept = value end"), "");
    ScriptCallbackQueue::Post(Make("Keep", 1));
    ScriptCallbackQueue::RunPending(L());
    EXPECT_EQ(CountedValue::sLive, 0);
    lua_getglobal(L(), "kept");
    // Taken as a Ptr before the pop, so the object is held while it is examined.
    const Ptr<ScriptObject> kept = ScriptManager::GetScriptObjectParam(L(), -1, true);
    lua_pop(L(), 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetObject(), nullptr);
    EXPECT_EQ(kept->GetObjectDescription(), nullptr);
    EXPECT_TRUE(kept->IsDetached());
}

TEST_F(ScriptCallbackQueueTest, CallbacksThatCannotRunAreDeletedUncalled)
{
    ScriptCallbackQueue::Post(Make("", 1));
    ScriptCallbackQueue::Post(Make("Nope", 1));
    ScriptCallbackQueue::Post(Make("A", 1));
    ScriptCallbackQueue::Post(nullptr);
    ScriptCallbackQueue::RunPending(L());
    EXPECT_EQ(Eval("log"), "A");
    // Only the name without a function is reported, and the drain goes on after it to call A.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "Function \"Nope\" does not exist."}}));
    EXPECT_EQ(CountedValue::sLive, 0);

    // Cleared, or drained without a state: nothing is called.
    ScriptCallbackQueue::Post(Make("B", 1));
    ScriptCallbackQueue::Clear();
    ScriptCallbackQueue::Post(Make("B", 1));
    ScriptCallbackQueue::RunPending(nullptr);
    // Draining without a state has already emptied the queue, so this call finds nothing and the
    // log stays "A".
    ScriptCallbackQueue::RunPending(L());
    EXPECT_EQ(Eval("log"), "A");
    // Shutting the runtime down clears the queue.
    ScriptCallbackQueue::Post(Make("B", 1));
    EXPECT_EQ(CountedValue::sLive, 1);
    ScriptManager::Shutdown();
    EXPECT_EQ(CountedValue::sLive, 0);
}

TEST_F(ScriptCallbackQueueTest, PostsMadeDuringTheDrainRunInTheSameDrain)
{
    // First posts Second itself and returns from that call before the worker posts Third, so the
    // expected order 1, 2, 3 is fixed and does not depend on thread timing.
    ASSERT_EQ(Run("function First() log = log .. '1' PostFromScript('Second') "
                  "workerDone = PostFromWorker('Third') end\n"
                  "function Second() log = log .. '2' end\n"
                  "function Third() log = log .. '3' end\n"),
              "");
    ScriptCallbackQueue::Post(Make("First"));
    ScriptCallbackQueue::RunPending(L());
    // The worker posted while First ran, without waiting for the drain.
    EXPECT_EQ(Eval("workerDone"), "true");
    EXPECT_EQ(Eval("log"), "123");
}

TEST_F(ScriptCallbackQueueTest, ASleepingCallbackGoesOnAsAThread)
{
    ScriptCallbackQueue::Post(Make("Sleeper", 2));
    ScriptManager::Update();
    EXPECT_EQ(Eval("log"), "slept");
    // The callback is gone; its thread sleeps on.
    EXPECT_EQ(CountedValue::sLive, 0);
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 1);
    // One second is what Sleeper asked for, so its thread resumes and adds "woke".
    ScriptManager::UpdateThreads(1.0f);
    EXPECT_EQ(Eval("log"), "sleptwoke");
}

// Workers post while the main thread drains; every callback runs once, and
// each worker's callbacks in its own order.
TEST_F(ScriptCallbackQueueTest, FourWorkersPostWhileTheMainThreadDrains)
{
    // The Lua chunk below repeats these as the ranges 0 to 3 and 1 to 200, so they must change
    // together.
    constexpr int kWorkers = 4;
    constexpr int kPosts = 200;
    // Each post has its own function, which records worker * 1000 + number: worker 2, post 17
    // gives 2017. The scheme needs fewer than 1000 posts per worker. The assert fails if the
    // argument is lost.
    ASSERT_EQ(Run("calls = {}\n"
                  "for w = 0, 3 do for i = 1, 200 do\n"
                  "  _G['W' .. w .. '_' .. i] = function(...) calls[#calls + 1] = w * 1000 + i "
                  "assert(select('#', ...) == 1) end\n"
                  "end end\n"),
              "");
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The worker number is captured by value because the loop goes on changing it. The counter
        // is shared by reference and outlives the threads, which are joined below.
        workers.emplace_back([this, w, &running] {
            for (int i = 1; i <= kPosts; ++i)
                ScriptCallbackQueue::Post(Make(("W" + std::to_string(w) + "_" + std::to_string(i)).c_str(), 1));
            --running;
        });
    }
    while (running > 0)
        ScriptCallbackQueue::RunPending(L());
    for (std::thread& worker : workers)
        worker.join();
    // A worker can post and count itself down after the loop's last drain, so one more drain is
    // needed once all have been joined.
    ScriptCallbackQueue::RunPending(L());

    lua_getfield(L(), LUA_GLOBALSINDEX, "calls");
    const int count = static_cast<int>(lua_objlen(L(), -1));
    EXPECT_EQ(count, kWorkers * kPosts);
    std::vector<int> last(kWorkers, 0);
    for (int n = 1; n <= count; ++n) {
        lua_rawgeti(L(), -1, n);
        const int call = static_cast<int>(lua_tointeger(L(), -1));
        lua_pop(L(), 1);
        const int w = call / 1000;
        ASSERT_TRUE(w >= 0 && w < kWorkers) << call;
        // Numbers start at 1 and last[w] at 0, so each call must be exactly one above the worker's
        // previous one. 2017 is accepted only after 2016; a lost, repeated or reordered call fails
        // here.
        EXPECT_EQ(call % 1000, last[w] + 1) << "worker " << w;
        last[w] = call % 1000;
    }
    lua_settop(L(), 0);
    EXPECT_EQ(CountedValue::sLive, 0);
    EXPECT_TRUE(mCapture.Lines().empty());
}

} // namespace
} // namespace script_test
