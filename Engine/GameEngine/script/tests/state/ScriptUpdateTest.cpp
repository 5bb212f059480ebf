/*
 * Pins down what one ScriptManager::Update does and in which order. It runs the deferred callbacks
 * first, then a queued load that rebuilds the Lua state, and advances threads after that, while it
 * also builds a missing state and polls orphaned sleep handlers. The queued load lives outside the
 * Lua state, so it survives a Shutdown and has to be cleared between tests. Globals left in the
 * state show whether it was rebuilt: they are gone after a load and kept otherwise.
 */
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

class ScriptUpdateTest : public ScriptObjectTest {
protected:
    void TearDown() override
    {
        // An empty name means that no load is pending. Without this a request left over by one
        // test would be run by the first update of the next.
        ScriptManager::RequestLoad("", false);
        ScriptObjectTest::TearDown();
    }

    // What print wrote, in order.
    std::vector<std::string> Printed()
    {
        std::vector<std::string> texts;
        for (const Line& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    // Lets a script thread ask for a load. The request is just noted, since the state that is
    // running the thread cannot be replaced under it.
    static int QueueLoad(lua_State* L)
    {
        ScriptManager::RequestLoad(lua_tostring(L, 1), false);
        return 0;
    }
};

TEST_F(ScriptUpdateTest, TheFirstUpdateBuildsTheStateAndRunsTheQueuedLoad)
{
    // The script copies the global while it runs, so the value seen later is the one that was set
    // during the load.
    WriteEncipheredScript("_boot.lua", "bootSawLoaded = loaded");
    ScriptManager::Shutdown();
    ScriptManager::RequestLoad("_boot.lua", true);
    ScriptManager::Update();
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(Eval("bootSawLoaded"), "true");
    EXPECT_EQ(ScriptManager::GetPendingLoadName(), "");
    EXPECT_EQ(ScriptManager::GetCurrentScriptName(), "_boot.lua");

    // Without a queued load the update only builds a missing state.
    ScriptManager::Shutdown();
    ScriptManager::Update();
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(Eval("bootSawLoaded"), "nil");
    ASSERT_EQ(Run("kept = 1"), "");
    // The state exists now and no load is queued, so this update must leave the state, and kept
    // with it, alone.
    ScriptManager::Update();
    EXPECT_EQ(Eval("kept"), "1");
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptUpdateTest, ALoadQueuedByAThreadTakesEffectInTheNextUpdate)
{
    WriteEncipheredScript("next.lua", "nextRan = true");
    lua_register(L(), "QueueLoad", &QueueLoad);
    // The command runs at once up to the yield. The first update resumes it and queues the load,
    // which is too late for that update, so the second one carries it out.
    ASSERT_TRUE(ScriptManager::ExecuteCommand("coroutine.yield() QueueLoad('next.lua') queued = true").IsEmpty());
    ScriptManager::Update();
    EXPECT_EQ(Eval("queued"), "true");
    EXPECT_EQ(ScriptManager::GetPendingLoadName(), "next.lua");
    ScriptManager::Update();
    // The global went with the old state.
    EXPECT_EQ(Eval("queued"), "nil");
    EXPECT_EQ(Eval("nextRan"), "true");
    EXPECT_EQ(ScriptManagerInternals::Runtime().mAgentSetupRefs.GetSize(), 1);
}

TEST_F(ScriptUpdateTest, AFailingQueuedLoadKeepsTheFreshStateAndIsNotRetried)
{
    // The first line takes effect before the second one fails by indexing nil, so partly shows
    // that the fresh state stays in use.
    WriteEncipheredScript("bad.lua", "partly = true\nlocal t = nil t.x = 1\n");
    ScriptManager::RequestLoad("bad.lua", false);
    ScriptManager::Update();
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(Eval("partly"), "true");
    EXPECT_EQ(mCapture.Lines().size(), 2u);
    ASSERT_EQ(Run("marker = 1"), "");
    mCapture.Clear();
    // A retry would rebuild the state and lose marker, or at least report the error again.
    ScriptManager::Update();
    ScriptManager::Update();
    EXPECT_EQ(Eval("marker"), "1");
    EXPECT_TRUE(mCapture.Lines().empty());
}

// Deferred callbacks run on the old state, before a queued load rebuilds it.
TEST_F(ScriptUpdateTest, CallbacksRunBeforeTheQueuedLoad)
{
    WriteEncipheredScript("fresh.lua", "print('loaded', Callback)");
    ASSERT_EQ(Run("function Callback() print('callback') end"), "");
    ScriptCallbackQueue::Post(new QueuedScriptCallback("Callback"));
    ScriptManager::RequestLoad("fresh.lua", false);
    ScriptManager::Update();
    // The callback still finds its function in the old state. The loaded script prints nil for it,
    // and the text shows that print joins its arguments without a separator.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"callback", "loadednil"}));
}

TEST_F(ScriptUpdateTest, ThreadsAdvanceAndOrphanedHandlersArePolled)
{
    std::vector<std::string> log;
    // The handler writes into the local log, so it has to be deleted before the test ends;
    // finishing on its first update sees to that.
    auto* orphan = new TestSleepHandler(&log);
    orphan->mbFinishOnUpdate = true;
    ScriptManager::ReleaseSleepHandler(orphan);
    ASSERT_TRUE(ScriptManager::ExecuteCommand("step = 1 coroutine.yield() step = 2").IsEmpty());
    ScriptManager::Update();
    EXPECT_EQ(log, (std::vector<std::string>{"abandoned", "update", "deleted"}));
    EXPECT_EQ(Eval("step"), "2");
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
}

TEST_F(ScriptUpdateTest, TheShellReachesTheUpdateAndTheCallsThroughItsSeam)
{
    EngineInstallWithTypes<EngineLibrary::eScript> engine;
    ScriptRuntimeSeam& seam = ScriptRuntimeSeam::Get();
    ASSERT_EQ(Run("function PostUpdate() print('post') coroutine.yield() print('never') end"), "");
    EXPECT_TRUE(seam.FunctionExists("PostUpdate"));
    EXPECT_FALSE(seam.FunctionExists("Nope"));
    // Called without a thread the function cannot be resumed after its yield, so the second print
    // is not reached.
    seam.CallFunctionNoThread("PostUpdate");
    EXPECT_EQ(Printed(), (std::vector<std::string>{"post"}));
    ScriptManager::Shutdown();
    seam.Update();
    EXPECT_NE(L(), nullptr);
    ScriptRuntimeSeam::Install(nullptr);
}

} // namespace
} // namespace script_test
