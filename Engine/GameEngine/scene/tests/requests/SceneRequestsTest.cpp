/*
 * Checks what one frame's Scene::ProcessPendingOpens does with the scene opens, adds and removals
 * queued before it. The tests queue requests, run the frame, then compare the live scenes, the
 * requests still pending, the captured lines and the calls recorded by the seams. Script commands
 * and callbacks show up as strings in that record, and a hook on it lets a test make requests in
 * the middle of a step. The results bear out a fixed order: the open, then the adds, then the
 * removals.
 */
#include "scene/tests/SceneTestSupport.h"
#include "shell/seams/SceneSeam.h"

using scene_test::Calls;
using scene_test::Lines;
using scene_test::SceneTest;
using scene_test::ScopedSceneSeams;
using Names = std::vector<std::string>;

namespace {

class SceneRequestsTest : public SceneTest {
protected:
    // What the script function SceneOpen does.
    static void RequestOpen(const char* name, const char* command)
    {
        // Must come before the new request is stored: the pre-open function is passed the name
        // still pending, and after the store it would get the new name instead.
        RunEngineOnScenePreOpen();
        SetPendingSceneOpen(name, command);
    }

    // Counts exact matches only; each comparison adds 1 or 0, so a call with other arguments does
    // not count.
    static int Count(const Calls& calls, const std::string& call)
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

TEST_F(SceneRequestsTest, TheOpenSequenceRunsInTheOrderScriptsRelyOn)
{
    Scene& a = NewScene("A.scene");
    // Gives the outgoing scene an agent whose properties the open has to flush and unload.
    a.AddAgent("Guard", Handle<PropertySet>());
    a.Initialize();
    Scene& b = NewScene("B.scene");
    b.AddAgent("B.scene", Handle<PropertySet>());
    b.AddAgent("Cook", Handle<PropertySet>());
    // Only names in this set are reported as existing, so the open-finished callback is called
    // while the pre-open function is just asked about.
    mScripts.mFunctions = {"EngineOnSceneOpenFinished"};
    RequestOpen("B.scene", "B()");
    // Both counters are sampled before the frame because the open must advance each by exactly
    // one; the preload line already carries the advanced frame number.
    const uint32_t frame = ObjCacheMgr::GetCurrentFrame();
    const uint32_t epoch = ObjCacheMgr::GetRenderEpoch();
    // Drops what the setup and RequestOpen recorded, so the lists below hold the frame's own calls
    // and lines.
    mSeams.Clear();
    mCapture.Clear();

    Scene::ProcessPendingOpens();
    // The order matters to scripts: saved agent info is applied before the scene's command runs,
    // and the finished callback comes after that command.
    EXPECT_EQ(mSeams.Calls(),
              (Calls{"ScriptManager::CollectGarbage(1)", "ScriptManager::GetState", "ClearActingRuntimeState",
                     "DlgIsSystem20Enabled", "DialogUI::ClearPending", "DialogManager::Reset",
                     "Physics::StopAllMovingAgents(false)", "PlaybackController::DeleteUnreferenced",
                     "SaveGame::ApplyPendingAgentInfo", "ScriptManager::ExecuteCommand(\"B()\")",
                     "ScriptManager::FunctionExists(\"EngineOnSceneOpenFinished\")",
                     "ScriptManager::CallFunctionWithObjects(\"EngineOnSceneOpenFinished\", \"B.scene\")",
                     "Subtitle::ResetAll"}));
    // The old scene's agent properties are unloaded before the new scene's agents are set up, and
    // the preload comes last.
    EXPECT_EQ(CapturedLines(),
              (Lines{{2, "", "ObjCacheMgr::FlushCachedObject: Flushing \"\"guard:guard\" agent properties\""},
                     {2, "", "HandleObjectInfo::Unload : Unloading: \"guard:guard\" agent properties (0 frames old.)"},
                     {4, "", "Agent::SetupAgent: Setting up \"B.scene\""},
                     {4, "", "Agent::SetupAgent: Setting up \"Cook\""},
                     {2, "", "Preloading Scene 'B.scene' on frame " + std::to_string(frame + 1) + "..."}}));
    EXPECT_EQ(ObjCacheMgr::GetCurrentFrame(), frame + 1);
    EXPECT_EQ(ObjCacheMgr::GetRenderEpoch(), epoch + 1);
    EXPECT_EQ(LiveSceneNames(), (Names{"B.scene"}));
    // Shutting a scene down clears the agent pointer but keeps the agent's info, so the lookup
    // itself still succeeds.
    EXPECT_FALSE(a.FindAgentInfo(Symbol("Guard"))->mpAgent);
    EXPECT_TRUE(b.FindAgentInfo(Symbol("Cook"))->mpAgent);
    EXPECT_TRUE(b.mbPrepared);
    EXPECT_TRUE(GetPendingSceneOpen().mSceneName.empty());
    EXPECT_TRUE(GetPendingSceneOpen().mCommand.empty());

    mCapture.Clear();
    // A second Initialize does nothing but log; the single captured line shows that no agent is
    // set up again.
    b.Initialize();
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", "Scene \"B.scene\" is already active, can't initialize twice!"}}));
}

TEST_F(SceneRequestsTest, OfTwoOpensInOneFrameOnlyTheSecondRunsAndItsPreOpenSawTheFirst)
{
    NewScene("First.scene");
    NewScene("Second.scene");
    mScripts.mFunctions = {"EngineOnScenePreOpen"};
    // There is one slot for a pending open. The first request finds it empty and passes "", the
    // second passes "First.scene" and then overwrites it, so First() never runs.
    RequestOpen("First.scene", "First()");
    RequestOpen("Second.scene", "Second()");
    EXPECT_EQ(mSeams.Calls(), (Calls{"ScriptManager::FunctionExists(\"EngineOnScenePreOpen\")",
                                     "ScriptManager::CallReferenceWithString(\"EngineOnScenePreOpen\", \"\")",
                                     "ScriptManager::FunctionExists(\"EngineOnScenePreOpen\")",
                                     "ScriptManager::CallReferenceWithString(\"EngineOnScenePreOpen\", "
                                     "\"First.scene\")"}));
    mSeams.Clear();
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Second.scene"}));
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"Second()\")"), 1);
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"First()\")"), 0);
}

TEST_F(SceneRequestsTest, WithoutAPreOpenFunctionNothingIsCalled)
{
    // The function's existence is still queried, and its absence does not stop the request from
    // being stored.
    RequestOpen("First.scene", "");
    EXPECT_EQ(mSeams.Calls(), (Calls{"ScriptManager::FunctionExists(\"EngineOnScenePreOpen\")"}));
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("First.scene"));
}

// Lives outside the test because the key callback is a plain function with no object to write to;
// each case clears it first.
std::vector<int> sWatched;
void NoteWatched(int value)
{
    sWatched.push_back(value);
}

// The pending key callbacks run inside the request only after a pre-open
// function was called; without one the request leaves them for the frame.
TEST_F(SceneRequestsTest, PendingKeyCallbacksRunWithThePreOpenFunctionOnly)
{
    PropertySet& watched = NewSet("watched.prop");
    watched.AddKeyCallback(Symbol("Watched"), &NoteWatched);
    struct Case {
        bool hook;
        std::vector<int> runAtOnce;
    };
    // Without the function nothing is delivered by the time RequestOpen returns; with it the value
    // 1 already is.
    const Case cases[] = {{false, {}}, {true, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        mScripts.mFunctions.clear();
        if (c.hook)
            mScripts.mFunctions.insert("EngineOnScenePreOpen");
        sWatched.clear();
        watched.SetKeyValue(Symbol("Watched"), 1, true);
        RequestOpen("First.scene", "");
        EXPECT_EQ(sWatched, c.runAtOnce);
        // Delivers the waiting value in the first case and must add nothing in the second, so both
        // end with a single 1.
        PropertySet::UpdateAllPendingCallbacks();
        EXPECT_EQ(sWatched, std::vector<int>{1}) << "the value is delivered once";
    }
}

TEST_F(SceneRequestsTest, AddingALiveSceneRerunsItsCommandAndCallbackWithoutInitializingAgain)
{
    Scene& shop = NewScene("Shop.scene");
    mScripts.mFunctions = {"EngineOnSceneAddFinished"};
    QueueSceneAdd("Shop.scene", "OpenShop()");
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(shop.IsInitialized());
    EXPECT_EQ(CapturedLines(), (Lines{{2, "",
                                       "Preloading Scene 'Shop.scene' on frame " +
                                           std::to_string(ObjCacheMgr::GetCurrentFrame()) + "..."}}));
    mCapture.Clear();
    // Cleared after the first add so that what follows shows only the effect of adding a scene
    // that is already live.
    mSeams.Clear();

    QueueSceneAdd("Shop.scene", "OpenShop()");
    Scene::ProcessPendingOpens();
    // The command and the callback run again, but no agent is set up, nothing is preloaded and the
    // scene is not listed twice.
    EXPECT_EQ(mSeams.Calls(),
              (Calls{"ScriptManager::GetState", "ScriptManager::ExecuteCommand(\"OpenShop()\")",
                     "ScriptManager::FunctionExists(\"EngineOnSceneAddFinished\")",
                     "ScriptManager::CallFunctionWithObjects(\"EngineOnSceneAddFinished\", \"Shop.scene\")"}));
    EXPECT_TRUE(CapturedLines().empty());
    EXPECT_EQ(LiveSceneNames(), (Names{"Shop.scene"}));
}

TEST_F(SceneRequestsTest, IdenticalAddsAreQueuedOnceButLetterCaseCounts)
{
    // The scene name alone decides what is a duplicate, and the first command wins: "Second()" is
    // dropped, while "shop.scene" differs in case and becomes the second entry.
    QueueSceneAdd("Shop.scene", "First()");
    QueueSceneAdd("Shop.scene", "Second()");
    QueueSceneAdd("shop.scene", "Third()");
    ASSERT_EQ(GetPendingSceneAdds().GetSize(), 2);
    EXPECT_EQ(GetPendingSceneAdds()[0].mCommand, String("First()"));
    EXPECT_EQ(GetPendingSceneAdds()[1].mSceneName, String("shop.scene"));

    // Made only after the requests were queued. Both spellings find this one scene, so it is
    // initialized once and runs First() and Third().
    Scene& shop = NewScene("Shop.scene");
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(shop.IsInitialized());
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"First()\")"), 1);
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"Third()\")"), 1);
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"Second()\")"), 0);
}

TEST_F(SceneRequestsTest, AnOpenAndAnAddOfOneFrameLeaveBothScenesLive)
{
    NewScene("Old.scene").Initialize();
    // The number decides the place in the live list: Map.scene with 0 precedes Town.scene with 1,
    // although it is added after the open.
    NewScene("Town.scene", 1);
    NewScene("Map.scene", 0);
    // Queued before the open but handled after it; the other way round, the open would shut
    // Map.scene down along with Old.scene.
    QueueSceneAdd("Map.scene", "");
    RequestOpen("Town.scene", "");
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Map.scene", "Town.scene"}));
}

TEST_F(SceneRequestsTest, ARemovalQueuedWithTheOpenOfTheSameSceneShutsItDownAtOnce)
{
    Scene& town = NewScene("Town.scene");
    RequestOpen("Town.scene", "");
    // The different letter case still matches the live scene. Removals run after the open, so
    // Town.scene is opened and then shut down within one frame.
    QueueSceneRemoval("TOWN.scene");
    Scene::ProcessPendingOpens();
    EXPECT_FALSE(town.IsInitialized());
    EXPECT_TRUE(town.mbShuttingDown);
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    EXPECT_TRUE(GetPendingSceneRemovals().IsEmpty());
}

TEST_F(SceneRequestsTest, WithoutAScriptStateOpensAndAddsWaitWhileRemovalsAndDeletionsRun)
{
    Scene& old = NewScene("Old.scene");
    Scene& hut = NewScene("Hut.scene");
    old.Initialize();
    hut.Initialize();
    Scene::AgentInfo* rat = hut.AddAgent("Rat", Handle<PropertySet>());
    hut.CreateAgentFromInfo(rat);
    // The frame is expected to drop the agent's info as well, which shows that agent deletions do
    // not depend on a script state.
    hut.DestroyAgent(rat->mpAgent);
    NewScene("Town.scene");
    NewScene("Map.scene");
    RequestOpen("Town.scene", "Town()");
    QueueSceneAdd("Map.scene", "");
    QueueSceneRemoval("Old.scene");
    mScripts.mbHasState = false;
    mSeams.Clear();

    Scene::ProcessPendingOpens();
    // The collection is asked for before the state is checked, so it appears even though the open
    // then has to wait.
    EXPECT_EQ(mSeams.Calls(), (Calls{"ScriptManager::CollectGarbage(1)", "ScriptManager::GetState",
                                     "PlaybackController::DeleteUnreferenced"}));
    EXPECT_EQ(LiveSceneNames(), (Names{"Hut.scene"}));
    EXPECT_EQ(hut.FindAgentInfo(Symbol("Rat")), nullptr);
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("Town.scene"));
    EXPECT_EQ(GetPendingSceneAdds().GetSize(), 1);

    // Once the state is back, one frame handles both waiting requests; the open also shuts down
    // Hut.scene, which is why it is missing from the list.
    mScripts.mbHasState = true;
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene", "Map.scene"}));
    EXPECT_TRUE(GetPendingSceneAdds().IsEmpty());
}

TEST_F(SceneRequestsTest, AFrameWithoutOpensOrRemovalsCollectsNoGarbage)
{
    NewScene("Map.scene");
    QueueSceneAdd("Map.scene", "");
    // The first frame handles an add and the second has nothing to do; neither may ask for a
    // collection, which opens and removals do.
    Scene::ProcessPendingOpens();
    Scene::ProcessPendingOpens();
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::CollectGarbage(1)"), 0);
}

TEST_F(SceneRequestsTest, ASceneThatDoesNotLoadIsDroppedAfterEveryOtherSceneIsRemoved)
{
    NewScene("Old.scene").Initialize();
    mScripts.mFunctions = {"EngineOnSceneOpenFinished", "EngineOnSceneAddFinished"};
    // Old.scene is shut down although the target cannot be loaded, so the list ends up empty. The
    // failed open and add are both dropped, not retried.
    RequestOpen("Nowhere.scene", "Nowhere()");
    QueueSceneAdd("Missing.scene", "Missing()");
    mSeams.Clear();
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    EXPECT_TRUE(GetPendingSceneOpen().mSceneName.empty());
    EXPECT_TRUE(GetPendingSceneAdds().IsEmpty());
    // For a scene that did not load, neither its command nor a finished callback may run, and the
    // subtitles are not reset either.
    for (const std::string& call : mSeams.Calls()) {
        EXPECT_EQ(call.find("ExecuteCommand"), std::string::npos) << call;
        EXPECT_EQ(call.find("CallFunctionWithObjects"), std::string::npos) << call;
        EXPECT_NE(call, "Subtitle::ResetAll");
    }
}

// Requests made while a step runs wait for the next frame when they belong
// to that step's own queue, and are handled now when a later step takes
// them.
TEST_F(SceneRequestsTest, RequestsMadeDuringTheStepsAreNeitherLostNorWalked)
{
    NewScene("Town.scene", 0);
    NewScene("Cave.scene", 1);
    NewScene("Map.scene", 2);
    NewScene("Menu.scene", 3);
    NewScene("Hud.scene", 4);
    mScripts.mFunctions = {"EngineOnSceneAddFinished"};
    // The hook runs as a call is recorded, so its requests arrive in the middle of a step. Town()
    // runs in the open step: Cave.scene has to wait, while the adds of Map.scene and Menu.scene
    // and the removal of Menu.scene are taken by later steps. Map() runs in the add step:
    // Hud.scene waits and Map.scene is still removed in this frame.
    mSeams.mLog.mOnCall = [](const std::string& call) {
        if (call == "ScriptManager::ExecuteCommand(\"Town()\")") {
            SetPendingSceneOpen("Cave.scene", "");
            QueueSceneAdd("Map.scene", "Map()");
            QueueSceneAdd("Menu.scene", "");
            QueueSceneRemoval("Menu.scene");
        } else if (call == "ScriptManager::ExecuteCommand(\"Map()\")") {
            QueueSceneAdd("Hud.scene", "");
            QueueSceneRemoval("Map.scene");
        }
    };
    RequestOpen("Town.scene", "Town()");

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene"}));
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("Cave.scene"));
    ASSERT_EQ(GetPendingSceneAdds().GetSize(), 1);
    EXPECT_EQ(GetPendingSceneAdds()[0].mSceneName, String("Hud.scene"));
    EXPECT_TRUE(GetPendingSceneRemovals().IsEmpty());

    // The open of Cave.scene shuts Town.scene down, then Hud.scene is added. Both have empty
    // commands, so the hook makes no further requests.
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Cave.scene", "Hud.scene"}));
}

TEST_F(SceneRequestsTest, AnOpenRequestedByTheOpenFinishedCallbackRunsInTheNextFrame)
{
    NewScene("B.scene");
    NewScene("C.scene");
    mScripts.mFunctions = {"EngineOnSceneOpenFinished", "EngineOnScenePreOpen"};
    // The pending slot has to be emptied before this callback runs; emptied afterwards, it would
    // lose the request for C.scene stored here.
    mSeams.mLog.mOnCall = [](const std::string& call) {
        if (call == "ScriptManager::CallFunctionWithObjects(\"EngineOnSceneOpenFinished\", \"B.scene\")")
            RequestOpen("C.scene", "C()");
    };
    RequestOpen("B.scene", "");
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"B.scene"}));
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("C.scene"));
    // The callback's own pre-open call saw no open pending any more.
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::CallReferenceWithString(\"EngineOnScenePreOpen\", \"\")"), 2);

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"C.scene"}));
    EXPECT_EQ(Count(mSeams.Calls(), "ScriptManager::ExecuteCommand(\"C()\")"), 1);
}

TEST_F(SceneRequestsTest, RemovalsRequestedWhileRemovingWaitForTheNextFrame)
{
    Scene& a = NewScene("A.scene");
    Scene& b = NewScene("B.scene");
    a.Initialize();
    b.Initialize();
    mSeams.mLog.mOnCall = [](const std::string& call) {
        // An empty queue means the removal step has already taken its batch, so B.scene lands in a
        // fresh queue; the check also keeps it from being queued twice.
        if (call == "PlaybackController::DeleteUnreferenced" && GetPendingSceneRemovals().IsEmpty())
            QueueSceneRemoval("B.scene");
    };
    QueueSceneRemoval("A.scene");
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"B.scene"}));
    // Unhooked so that removing B.scene does not queue its own removal once more.
    mSeams.mLog.mOnCall = nullptr;
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
}

TEST_F(SceneRequestsTest, TheShellsSceneStepReachesThePipeline)
{
    // With these seams installed, SceneSeam::Get() leads to the same pipeline the other tests call
    // directly on Scene.
    ScopedSceneSeams seams;
    NewScene("Town.scene");
    NewScene("Cave.scene").Initialize();
    RequestOpen("Town.scene", "");
    SceneSeam::Get().ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene"}));
    SceneSeam::Get().RemoveAll();
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
}

} // namespace
