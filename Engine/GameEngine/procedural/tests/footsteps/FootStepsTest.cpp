// Footsteps on a fake clock, through a sound system that records what it is
// asked: the step band's hysteresis, one sound a frame, the play order past
// sounds that do not load, the volume, the walk cycle's gate and preloading.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/resource/Animation.h"
#include "core/seams/Seam.h"
#include "Install/EngineInstall.h"
#include "media/sound/SoundResources.h"
#include "meta/ContainerDescriptions.h"
#include "procedural/footsteps/FootSteps.h"
#include "procedural/walk/WalkAnimator.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "scene/tests/ModuleTestSupport.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/Periodic.h"
#include "support/FakeClock.h"

namespace {

// Sounds are known by name; only the loadable ones load.
class FakeSounds : public SoundResources {
public:
    // The sound list is described as an array of HandleBase, the same type that SetSounds stores
    // under the key.
    MetaClassDescription* GetSoundDataHandleArrayDescription() override
    {
        return GetMetaClassDescription<DCArray<HandleBase>>();
    }
    // Each try with a name is recorded before the answer is known, so mLoads counts failed tries
    // too. The play order test relies on that.
    bool LoadSound(const HandleBase& sound) override
    {
        const std::string name = sound.GetObjectName().c_str();
        if (!name.empty())
            mLoads.push_back(name);
        return mLoadable.count(name) != 0;
    }
    // Unlike LoadSound, this records only the names that succeed, so mPreloads never lists a sound
    // missing from mLoadable.
    bool PreloadSound(const HandleBase& sound) override
    {
        const std::string name = sound.GetObjectName().c_str();
        if (!mLoadable.count(name))
            return false;
        mPreloads.push_back(name);
        return true;
    }
    void CloseSound(const HandleBase& sound) override { mCloses.push_back(sound.GetObjectName().c_str()); }
    // The 0.5 comes back as the controller's mLength in the test of two feet landing together; -1
    // answers for a sound that does not load.
    float GetSoundLength(const HandleBase& sound) override
    {
        return mLoadable.count(sound.GetObjectName().c_str()) ? 0.5f : -1.0f;
    }
    // Keeps a counted pointer to the controller, so a test can still look at it after the step, or
    // after the module itself is gone. TearDown has to let these go.
    bool AttachSoundToController(const HandleBase& sound, PlaybackController& controller) override
    {
        mPlays.push_back(sound.GetObjectName().c_str());
        mControllers.push_back(Ptr<PlaybackController>(&controller));
        return true;
    }

    // Decides the answers of LoadSound, PreloadSound and GetSoundLength. Attaching does not
    // consult it.
    std::set<std::string> mLoadable;
    std::vector<std::string> mLoads, mPreloads, mCloses, mPlays;
    std::vector<Ptr<PlaybackController>> mControllers;
};

// One agent, "hero", with the footsteps module and two feet that the tests place by hand. Time
// moves only through Tick, so each test decides what a frame sees.
class FootStepsTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // The procedural types are installed after the base fixture is up and before the module
        // file and the agent that need them are made. TearDown removes them after the agent has
        // gone.
        mProcedural.emplace();
        FootSteps::CreateModuleProps();
        // A fresh timer, started here, keeps the time of an earlier test out of this one.
        GameEngine::GetFrameTimer() = FrameTimer();
        GameEngine::GetFrameTimer().Start();
        mpScene = &NewScene("yard.scene");
        mHero = MakeModuleAgent(*mpScene, "hero", {AgentModules::eFootsteps});
        mLeft = AddFoot("footL");
        mRight = AddFoot("footR");
        // Setting the agent up attaches the module.
        mpScene->Initialize();
        Agent::SetupPendingAgents();
        // Every test reaches the module through Steps(), mostly without a null check, so a module
        // that failed to attach must stop the setup here.
        ASSERT_NE(Steps(), nullptr);
        ASSERT_EQ(FootSteps::GetCount(), 1);
        DCArray<String> feet;
        feet.Add(String("footL"));
        feet.Add(String("footR"));
        // The feet are named only after the module is attached and the foot nodes exist, so the
        // key change itself makes the monitors.
        SetKey(*mHero, "Footsteps - Foot Nodes", feet);
        Tick();
        // Drops whatever was logged during setup, so a test that expects no lines sees only its
        // own.
        mCapture.Clear();
    }

    void TearDown() override
    {
        // References go first: the recorded controllers, then the controllers still running, then
        // the nodes and the agent. Only then do the base fixture and the installed types come
        // down, since those objects still depend on them.
        mSounds.mControllers.clear();
        PlaybackController::EndAll();
        mLeft.reset();
        mRight.reset();
        mHero.reset();
        ModuleAgentTest::TearDown();
        mProcedural.reset();
        GameEngine::GetFrameTimer() = FrameTimer();
    }

    // The foot is a child of the agent's node, so its local y is its height along the agent's up
    // axis.
    Ptr<Node> AddFoot(const char* name)
    {
        Ptr<Node> foot = Node::Create();
        foot->mName = Symbol(name);
        foot->SetAgent(mHero.get());
        foot->AttachToParent(mHero->GetNode(), false);
        return foot;
    }

    // Looked up anew at each call, so it turns null once the module has been removed.
    FootSteps* Steps() { return FootSteps::Find(*mHero); }

    // The clock moves before the timer reads it, so each update sees a frame of the given length,
    // 100 ms unless told otherwise.
    static void Tick(uint32_t milliseconds = 100)
    {
        FakeClock::sMilliseconds += milliseconds;
        GameEngine::GetFrameTimer().Update();
    }

    // One frame in which the feet stand at these heights.
    void Frame(float left, float right)
    {
        // The feet are placed before time moves and the module is updated last, so the update sees
        // the new heights. The module must be attached, as Steps() is used unchecked.
        mLeft->SetLocalPosition(Vector3(0.1f, left, 0));
        mRight->SetLocalPosition(Vector3(-0.1f, right, 0));
        Tick();
        Steps()->Update();
    }

    // Replaces the whole list through the agent's key, which also sends the module back to the
    // first sound.
    void SetSounds(const std::vector<std::string>& names)
    {
        DCArray<HandleBase> sounds;
        for (const std::string& name : names) {
            HandleBase sound;
            sound.SetObject(String(name.c_str()), GetMetaClassDescription<Animation>());
            sounds.Add(sound);
        }
        SetKey(*mHero, "Footsteps - Sound files", sounds);
    }

    // Lifts the left foot above the band and puts it down: one step.
    void Step()
    {
        // 0.1 lies above the upper height of 0.075 and 0 below the lower one of 0.05, so the left
        // foot lifts and lands. The right foot stays at 0 and adds no step.
        Frame(0.1f, 0.0f);
        Frame(0.0f, 0.0f);
    }

    FakeClock mClock;
    FakeSounds mSounds;
    // Declared after mSounds because it is given its address; members are destroyed in reverse
    // order, so the swap ends while mSounds still exists.
    ScopedSwap<SoundResources> mInstallSounds{&mSounds};
    std::optional<EngineInstallWithTypes<EngineLibrary::eProcedural, EngineLibrary::eProcedural>> mProcedural;
    Scene* mpScene = nullptr;
    Ptr<Agent> mHero;
    Ptr<Node> mLeft, mRight;
};

// The rows form one walk and must keep their order, as each starts from the state the row before
// left. The height 0.06 appears twice: it stays down on the way up and stays lifted on the way
// down.
TEST_F(FootStepsTest, TheBandBetweenTheHeightsKeepsTheFootsState)
{
    ASSERT_EQ(Steps()->mMonitors.GetSize(), 2);
    FootStepMonitor& monitor = Steps()->mMonitors[0];
    EXPECT_EQ(monitor.mMinHeight, 0.05f);
    EXPECT_EQ(monitor.mMaxHeight, 0.075f);
    const struct {
        float mHeight;
        bool mStep;
        bool mDownAfter;
    } walk[] = {
        {0.0f, false, true},   // planted from the start: no step without a rise
        {0.06f, false, true},  // inside the band
        {0.075f, false, true}, // at the upper height: not above it
        {0.08f, false, false}, // lifted
        {0.06f, false, false}, // inside the band, still lifted
        {0.05f, false, false}, // at the lower height: not below it
        {0.049f, true, true},  // down: a step
        {0.0f, false, true},
    };
    for (const auto& row : walk) {
        mLeft->SetLocalPosition(Vector3(0.1f, row.mHeight, 0));
        Tick();
        // CheckStep is called directly rather than through the module's Update, so the row sees
        // the monitor's answer without any sound being involved.
        EXPECT_EQ(monitor.CheckStep(), row.mStep) << row.mHeight;
        EXPECT_EQ(monitor.mbDown, row.mDownAfter) << row.mHeight;
    }
}

TEST_F(FootStepsTest, HeightsAreTakenAlongTheAgentsUpAxis)
{
    // Lying on its side, far from the origin: a foot lifted along the
    // agent's own up runs along the world's x, and still steps.
    mHero->GetNode()->SetLocalPosition(Vector3(5, 3, 2));
    // A quarter turn about z carries the agent's local y onto the world's negative x. A lift of
    // 0.1 therefore moves the foot from x 5 to x 4.9.
    mHero->GetNode()->SetLocalRotation(Quaternion(Vector3(0, 0, 1), 1.5707964f));
    FootStepMonitor& monitor = Steps()->mMonitors[0];
    mLeft->SetLocalPosition(Vector3(0.0f, 0.1f, 0.0f));
    Tick();
    EXPECT_FALSE(monitor.CheckStep());
    EXPECT_FALSE(monitor.mbDown);
    // Shows that the world height has not changed, so a monitor that read the world's y could not
    // have seen this lift.
    EXPECT_NEAR(mLeft->GetWorldTransform().mTrans.y, 3.0f, 1e-5f);
    mLeft->SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_TRUE(monitor.CheckStep());
}

// Both feet rise to 0.1 and come down in the same update. If each landing made a sound, "b.wav"
// would follow "a.wav" in the record.
TEST_F(FootStepsTest, BothFeetLandingInOneFrameMakeOneSound)
{
    mSounds.mLoadable = {"a.wav", "b.wav"};
    SetSounds({"a.wav", "b.wav"});
    Frame(0.1f, 0.1f);
    Frame(0.0f, 0.0f);
    EXPECT_EQ(mSounds.mPlays, std::vector<std::string>({"a.wav"}));
    ASSERT_EQ(mSounds.mControllers.size(), 1u);
    PlaybackController& controller = *mSounds.mControllers[0];
    EXPECT_TRUE(controller.IsActive());
    // The flag, length, name and scene are set on the step's controller by the module; the fake
    // only stores the controller it is handed.
    EXPECT_TRUE(controller.mFlags & PlaybackController::eNoTimeSync);
    EXPECT_EQ(controller.mLength, 0.5f);
    EXPECT_EQ(controller.mName, Symbol("a.wav"));
    EXPECT_EQ(controller.GetScene(), mpScene);
}

// With only "0" and "2" loadable, the first step plays "0", the second fails on "1" and goes on to
// "2", and the third wraps round to "0". With nothing loadable each step gives up without a sound.
TEST_F(FootStepsTest, SoundsPlayInListOrderPassingOverThoseThatDoNotLoad)
{
    const struct {
        std::set<std::string> mLoadable;
        std::vector<std::string> mPlays;
    } cases[] = {
        {{"0", "1", "2"}, {"0", "1", "2", "0", "1"}},
        {{"0", "2"}, {"0", "2", "0", "2", "0"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        mSounds.mLoadable = c.mLoadable;
        mSounds.mPlays.clear();
        SetSounds({"0", "1", "2"});
        // Cleared after the list is set, so only tries made by the steps are counted.
        mSounds.mLoads.clear();
        for (int i = 0; i < 5; ++i)
            Step();
        EXPECT_EQ(mSounds.mPlays, c.mPlays);
        // With three sounds a step makes four tries, so the search comes round to its starting
        // sound once more before it stops. Five steps make 20.
        if (c.mLoadable.empty()) {
            // n + 1 handles tried at each step.
            EXPECT_EQ(mSounds.mLoads.size(), 5u * 4u);
        }
    }
    // A new list starts again at its first sound.
    mSounds.mLoadable = {"0", "1", "2"};
    // After one step the next sound would be "1". Setting an equal list again must still start
    // over, so the last step plays "0".
    SetSounds({"0", "1", "2"});
    Step();
    mSounds.mPlays.clear();
    SetSounds({"0", "1", "2"});
    Step();
    EXPECT_EQ(mSounds.mPlays, std::vector<std::string>({"0"}));
}

// The agent with the module gets 0.9 from the module's defaults, and it arrives as the
// contribution of the sound's controller.
TEST_F(FootStepsTest, TheVolumeComesFromTheModuleFileElseFromTheObject)
{
    mSounds.mLoadable = {"a.wav"};
    SetSounds({"a.wav"});
    Step();
    ASSERT_EQ(mSounds.mControllers.size(), 1u);
    EXPECT_FLOAT_EQ(mSounds.mControllers[0]->mContribution, 0.9f);

    // An agent whose sets hold no volume keeps the object's own.
    FootSteps plain;
    // This agent is made without the footsteps module, so no volume key reaches it and the 0.5 of
    // a new FootSteps remains.
    plain.SetAgent(MakeAgent(*mpScene, "plain"));
    EXPECT_EQ(plain.mVolumeAdjust, 0.5f);
}

TEST_F(FootStepsTest, NoStepCountsWhileTheWalkCycleIsNotNearlyAtFullStrength)
{
    mSounds.mLoadable = {"a.wav"};
    SetSounds({"a.wav"});
    auto* walk = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
    walk->mLength = 1.0f;
    // Put in the cache by name so that the handle "walk.anm" set below finds it and the animator
    // gets a forward controller.
    Cache().AddObject<Animation>(String("walk.anm"), walk);
    auto* animator = mHero->GetNode()->GetObjData<WalkAnimator>(Symbol(), true);
    animator->Refresh(mHero);
    AnimOrChore forward;
    forward.SetName(String("walk.anm"));
    animator->SetForward(forward);
    ASSERT_TRUE(animator->mpForwardController);

    animator->mpForwardController->mEffectiveContribution = 0.89f;
    Step();
    EXPECT_TRUE(mSounds.mPlays.empty());
    // The lift was not seen either: putting the foot down is no step.
    animator->mpForwardController->mEffectiveContribution = 0.9f;
    // The foot is already at 0. Had the monitor followed the lift behind the closed gate, this
    // frame would count as a landing and play a sound.
    Frame(0.0f, 0.0f);
    EXPECT_TRUE(mSounds.mPlays.empty());
    Step();
    EXPECT_EQ(mSounds.mPlays.size(), 1u);

    // With the key off the cycle does not matter.
    animator->mpForwardController->mEffectiveContribution = 0.0f;
    // The cycle is at zero strength here, so only the key can be what lets this step through. The
    // count goes from one to two.
    SetKey(*mHero, "Footsteps - Use Walk Animator", false);
    Step();
    EXPECT_EQ(mSounds.mPlays.size(), 2u);
}

// At time scale 0 the foot is raised above the band, yet the monitor stays down. When time runs
// again the foot is back at 0, so no landing is found.
TEST_F(FootStepsTest, NothingMovesWhileTimeStandsStill)
{
    mSounds.mLoadable = {"a.wav"};
    SetSounds({"a.wav"});
    mpScene->SetTimeScale(0.0f);
    Frame(0.1f, 0.0f);
    EXPECT_TRUE(Steps()->mMonitors[0].mbDown);
    mpScene->SetTimeScale(1.0f);
    Frame(0.0f, 0.0f);
    EXPECT_TRUE(mSounds.mPlays.empty());
}

// "x.wav" does not load and so is missing from both records; the sounds after it are still
// preloaded.
TEST_F(FootStepsTest, TheFirstStepPreloadsEverySoundUnlessTheKeyDidSoBefore)
{
    mSounds.mLoadable = {"a.wav", "b.wav"};
    SetSounds({"a.wav", "x.wav", "b.wav"});
    EXPECT_TRUE(mSounds.mPreloads.empty());
    EXPECT_FALSE(Steps()->mbPreload);
    Step();
    EXPECT_EQ(mSounds.mPreloads, std::vector<std::string>({"a.wav", "b.wav"}));
    EXPECT_TRUE(Steps()->mbPreload);

    mSounds.mPreloads.clear();
    // The flag is already true from the step, yet setting the key preloads the whole list again at
    // once.
    SetKey(*mHero, "Footsteps - Preload", true);
    EXPECT_EQ(mSounds.mPreloads, std::vector<std::string>({"a.wav", "b.wav"}));
    mSounds.mPreloads.clear();
    // With the flag on, a new list is preloaded as soon as it is set, without waiting for a step.
    SetSounds({"b.wav"});
    EXPECT_EQ(mSounds.mPreloads, std::vector<std::string>({"b.wav"}));
}

// Removing the module closes the sound handle it held but leaves the controller running, so a step
// that has begun is heard to its end.
TEST_F(FootStepsTest, AStepKeepsPlayingWhenTheModuleGoes)
{
    mSounds.mLoadable = {"a.wav"};
    SetSounds({"a.wav"});
    Step();
    ASSERT_EQ(mSounds.mControllers.size(), 1u);
    mHero->GetNode()->RemoveObjData<FootSteps>(Symbol());
    EXPECT_EQ(Steps(), nullptr);
    EXPECT_TRUE(mSounds.mControllers[0]->IsActive());
    EXPECT_EQ(mSounds.mCloses, std::vector<std::string>({"a.wav"}));
    // Its keys no longer reach it.
    SetKey(*mHero, "Footsteps - Volume Adjust", 0.2f);
}

// "tail" gives no monitor at all rather than an empty one, so "footR" becomes monitor 0 although
// it is second in the list.
TEST_F(FootStepsTest, AFootNameThatNamesNoNodeIsPassedOverQuietly)
{
    DCArray<String> feet;
    feet.Add(String("tail"));
    feet.Add(String("footR"));
    SetKey(*mHero, "Footsteps - Foot Nodes", feet);
    ASSERT_EQ(Steps()->mMonitors.GetSize(), 1);
    EXPECT_EQ(Steps()->mMonitors[0].mpFootNode.get(), mRight.get());
    EXPECT_TRUE(mCapture.Lines().empty());
    // A height key set later reaches the monitors that already exist; the feet need not be named
    // again.
    SetKey(*mHero, "Footsteps - Min Height", 0.01f);
    EXPECT_EQ(Steps()->mMonitors[0].mMinHeight, 0.01f);
}

TEST_F(FootStepsTest, TheModuleFileHoldsTheSevenKeysWithTheirDefaults)
{
    Handle<PropertySet> file = ModuleFile(AgentModules::eFootsteps);
    ASSERT_NE(file.GetObject(), nullptr);
    float volume = 0, low = 0, high = 0;
    // Each variable starts at a value other than the expected default, so a key that was not read
    // shows up in the comparisons as well.
    bool walk = false, preload = true;
    EXPECT_TRUE(file->GetKeyValue<float>(Symbol("Footsteps - Volume Adjust"), volume, 1));
    EXPECT_TRUE(file->GetKeyValue<float>(Symbol("Footsteps - Min Height"), low, 1));
    EXPECT_TRUE(file->GetKeyValue<float>(Symbol("Footsteps - Max Height"), high, 1));
    EXPECT_TRUE(file->GetKeyValue<bool>(Symbol("Footsteps - Use Walk Animator"), walk, 1));
    EXPECT_TRUE(file->GetKeyValue<bool>(Symbol("Footsteps - Preload"), preload, 1));
    EXPECT_EQ(volume, 0.9f);
    EXPECT_EQ(low, 0.05f);
    EXPECT_EQ(high, 0.075f);
    EXPECT_TRUE(walk);
    EXPECT_FALSE(preload);
    EXPECT_NE(file->GetKeyValuePtr<DCArray<String>>(Symbol("Footsteps - Foot Nodes"), false), nullptr);
    EXPECT_NE(file->GetKeyValuePtr<DCArray<HandleBase>>(Symbol("Footsteps - Sound files"), false), nullptr);
    // The exact count makes the test fail when a key is added to the module file without being
    // checked here.
    EXPECT_EQ(file->GetNumKeys(false), 7);
}

} // namespace
