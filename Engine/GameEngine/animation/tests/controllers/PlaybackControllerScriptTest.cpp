/*
 * Checks two ways scripts and controllers meet: a script thread that sleeps on a controller until
 * it ends, and a script global that outlives the controller it refers to. The Lua function
 * registered by the fixture puts the calling thread to sleep on whatever spController holds, so a
 * test sets that pointer before it starts the thread. Frame then drives both sides, controllers
 * before threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animation/controllers/PlaybackController.h"
#include "script/tests/ScriptTestSupport.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

// Controllers as the script runtime meets them: threads that wait on one,
// and the tables scripts hold.
class ControllerScriptTest : public script_test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        lua_register(L(), "WaitOnController", &WaitOnController);
    }

    void TearDown() override
    {
        // Ends what a failed test may have left. A controller that something still references
        // afterwards shows up in the count below.
        PC::EndAll();
        EXPECT_EQ(PC::GetCount(), 0);
        ScriptTest::TearDown();
    }

    static int WaitOnController(lua_State* L)
    {
        lua_settop(L, 0);
        ScriptManager::SleepOnController(ScriptManager::Runtime().mpCurrentThread, spController);
        return ScriptManager::YieldThread(L);
    }

    static void Frame()
    {
        // Controllers go first, so a thread woken by an end callback runs within the same frame.
        PC::UpdateAll(0.25f, 0.25f);
        ScriptManager::UpdateThreads(0.25f);
    }

    // Static because a lua_CFunction gets no fixture pointer.
    static inline PC* spController = nullptr;
    EngineInstallWithTypes<EngineLibrary::eAnimation> mAnimation;
};

TEST_F(ControllerScriptTest, AThreadWaitingOnAControllerWakesWhenItEnds)
{
    PC* controller = PC::Create();
    controller->SetLength(0.5f);
    controller->Play();
    spController = controller;
    ASSERT_EQ(Run("function Waiter() WaitOnController(); woke = true end"), "");
    lua_getfield(L(), LUA_GLOBALSINDEX, "Waiter");
    ASSERT_TRUE(ScriptManager::StartThread(L(), 1));
    lua_settop(L(), 0);
    // The waiting thread alone keeps the controller.
    EXPECT_EQ(controller->mRefCount, 1);
    // Four frames make 1.0 second, twice the length, yet the thread sleeps on: reaching the end
    // only sets the flag, and the callbacks follow in the next update.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(Eval("woke"), "nil");
    EXPECT_TRUE(controller->mFlags & PC::eEndReached);
    Frame(); // the end callbacks wake the thread, which lets go
    EXPECT_EQ(Eval("woke"), "true");
    EXPECT_EQ(PC::GetCount(), 0);
    spController = nullptr;
}

TEST_F(ControllerScriptTest, ScriptsHoldControllersAsObjectsThatDieWithThem)
{
    PC* controller = PC::Create();
    controller->ModifyRefCount(1);
    ScriptManager::PushMetaValue(L(), controller, GetMetaClassDescription<PC>());
    lua_setfield(L(), LUA_GLOBALSINDEX, "c");
    EXPECT_TRUE(controller->mFlags & PC::eScriptLocked);
    // This was the only counted reference. The script's table adds none, or the controller would
    // survive the deletion.
    controller->ModifyRefCount(-1);
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
    // The table scripts hold refers to nothing now.
    EXPECT_EQ(Eval("c ~= nil"), "true");
    EXPECT_TRUE(mCapture.Lines().empty());
}

} // namespace
} // namespace animation_test
