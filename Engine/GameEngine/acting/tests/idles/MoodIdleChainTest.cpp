/*
 * Drives mood and explicit idle requests through an agent's slots and checks the chain of statuses
 * each slot builds. A request puts a new status above the current one, linked by mpPrevious, with
 * its own looping controller; the lower status is stopped once the upper is fully in, and deleted
 * after its own fade. Time moves only through Frame and FadeInFully, so a status changes state
 * between requests just as far as a test steps it. The remaining tests cover fade times, loop
 * phase, agent keys, slot numbers and idles that cannot play.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/tests/idles/MoodIdleTestSupport.h"

namespace mood_idle_test {
namespace {

using testing::Contains;
using testing::ElementsAre;

// Follows two statuses through a whole change. Priority is -600 plus the place in the chain, so
// the second gets -599 and plays over the first. It drops to -600 only when the first has been
// deleted, not when its own fade ends.
TEST_F(MoodIdleTest, ASecondMoodFadesInOverTheFirstWhichStopsOnlyOnceTheSecondIsFullyIn)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    Status* calm = Current("Alice");
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->mState, Status::eFadingIn);
    EXPECT_EQ(calm->mPriority, -600);
    ASSERT_TRUE(calm->mpController);
    EXPECT_EQ(calm->mpController->mPriority, -600);
    EXPECT_TRUE(calm->mpController->mFlags & PlaybackController::eLooping);
    EXPECT_EQ(calm->mpController->mName, Symbol("calm.anm"));
    FadeInFully();
    EXPECT_EQ(calm->mState, Status::eSteady);

    ASSERT_TRUE(Request(1, "Alice", mpHappy));
    Status* happy = Current("Alice");
    ASSERT_NE(happy, calm);
    EXPECT_EQ(happy->mpPrevious, calm);
    EXPECT_EQ(happy->mPriority, -599);
    EXPECT_EQ(happy->mpController->mPriority, -599);
    EXPECT_FLOAT_EQ(happy->mpController->mEffectiveContribution, 0.0f);
    // A new controller does not advance in its first frame. With a fade of 0.5 s and frames of
    // 0.25 s, the second frame brings the contribution to 0.5 and the third to 1.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(happy->mpController->mEffectiveContribution, 0.5f);
    EXPECT_EQ(calm->mState, Status::eSteady) << "the first plays on while the second fades in";
    EXPECT_FLOAT_EQ(calm->mpController->mEffectiveContribution, 1.0f);
    Frame();
    EXPECT_EQ(happy->mState, Status::eSteady);
    EXPECT_EQ(calm->mState, Status::eFadingOut) << "stopped once the second is fully in";
    // The covered status is stopped with a fade far shorter than a frame, so it is finished in the
    // next one.
    EXPECT_FLOAT_EQ(calm->mpController->mFadeDuration, 0.01f);
    EXPECT_EQ(happy->mPriority, -599);

    Frame();
    EXPECT_THAT(ChainOf("Alice"), ElementsAre(happy)) << "the monitor deleted the finished status";
    EXPECT_EQ(happy->mpPrevious, nullptr);
    EXPECT_EQ(happy->mPriority, -600);
    EXPECT_EQ(happy->mpController->mPriority, -600);
}

TEST_F(MoodIdleTest, RequestingThePlayingMoodAgainChangesNothing)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    Status* calm = Current("Alice");
    // Holding a reference keeps this controller alive, so a replacement could not get the same
    // address and pass the comparison below.
    Ptr<PlaybackController> controller = calm->mpController;
    EXPECT_FALSE(Request(1, "Alice", mpCalm)) << "fading in";
    // A request without a group means the mood's default group, so naming that group's id asks for
    // what is already playing.
    EXPECT_FALSE(Request(1, "Alice", mpCalm, mpCalm->GetDefaultPaletteGroup()->miUniqueID)) << "the same group named";
    FadeInFully();
    EXPECT_FALSE(Request(1, "Alice", mpCalm)) << "steady";
    EXPECT_THAT(ChainOf("Alice"), ElementsAre(calm));
    EXPECT_EQ(calm->mpController, controller);
}

TEST_F(MoodIdleTest, RequestingAMoodWhileItFadesOutRestartsItAndPutsANewStatusOverIt)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    FadeInFully();
    Status* calm = Current("Alice");
    // Held here because the status lets go of this controller when it is restarted, and the test
    // still looks at it afterwards.
    Ptr<PlaybackController> fading = calm->mpController;
    EXPECT_TRUE(Request(1, "Alice", nullptr));
    EXPECT_EQ(calm->mState, Status::eFadingOut);
    // This controller has been running, so its first fade-out frame counts: 0.25 s of 0.5 s leaves
    // half the contribution.
    Frame();
    EXPECT_FLOAT_EQ(fading->mEffectiveContribution, 0.5f);

    EXPECT_TRUE(Request(1, "Alice", mpCalm));
    EXPECT_EQ(calm->mState, Status::eFadingIn) << "restarted";
    EXPECT_NE(calm->mpController, fading) << "on a new controller; the old one fades on by itself";
    // A callback still aimed at the status would reach it when the old fade completes and disturb
    // the restarted one.
    for (FunctionBase* c = fading->mCompletionCallbacks.GetHead(); c; c = Callbacks::Next(c))
        EXPECT_NE(c->GetTarget(), calm) << "nothing of the status left on the old controller";
    // ChainOf lists the chain from the bottom up: the restarted status stays at the bottom and the
    // new one, at -599, refers back to it.
    std::vector<Status*> chain = ChainOf("Alice");
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], calm);
    EXPECT_EQ(chain[1]->mpPrevious, calm);
    EXPECT_EQ(chain[1]->mpPaletteClass, mpCalm);
    EXPECT_EQ(chain[1]->mPriority, -599);
}

TEST_F(MoodIdleTest, AnEmptyRequestFadesTheSlotOutOverTheOutOverrideOrTheGroupTime)
{
    // Stopping an empty slot counts as done, so the result is true, but no status is made for it.
    EXPECT_TRUE(Request(1, "Alice", nullptr)) << "nothing to stop";
    EXPECT_EQ(StatusCount(), 0);

    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    FadeInFully();
    Status* calm = Current("Alice");
    EXPECT_TRUE(Request(1, "Alice", nullptr));
    EXPECT_EQ(calm->mState, Status::eFadingOut);
    EXPECT_FLOAT_EQ(calm->mpController->mFadeDuration, 0.5f);
    // The status is deleted once faded, so later checks go through this reference and the chain,
    // not through calm.
    Ptr<PlaybackController> controller = calm->mpController;

    SetPref("Style Idle Transition Out Time Override", 1.5f);
    ASSERT_TRUE(Request(1, "Bob", mpCalm));
    // These frames bring Bob's mood in and also carry Alice's 0.5 s fade-out to its end.
    FadeInFully();
    EXPECT_TRUE(ChainOf("Alice").empty()) << "faded to nothing and deleted";
    EXPECT_TRUE(controller->mFlags & PlaybackController::eDone);
    Status* bob = Current("Bob");
    EXPECT_TRUE(Request(1, "Bob", nullptr));
    EXPECT_FLOAT_EQ(bob->mpController->mFadeDuration, 1.5f);
}

// Fade-in times: the group's own, else the preference, else 0.5; moods that
// change instantly take the shortest fade; the group's kind picks the curve.
TEST_F(MoodIdleTest, TheFadeInTimeComesFromTheGroupThePreferenceOrTheDefault)
{
    struct Case {
        const char* name;
        float groupOverride;
        float preference; // < -10: absent
        bool instant;
        int kind;
        float fade;
        int curve;
    };
    // A negative group override means unset, while 0 is a set value and becomes 0.00001, as an
    // instant change does even against an override of 2. Kind 2 gives the eased curve; kinds 1 and
    // 3 give the linear one.
    const Case cases[] = {
        {"group override", 2.0f, 1.0f, false, 1, 2.0f, PlaybackController::eFadeLinear},
        {"group override of 0", 0.0f, 1.0f, false, 1, 0.00001f, PlaybackController::eFadeLinear},
        {"preference", -1.0f, 1.0f, false, 1, 1.0f, PlaybackController::eFadeLinear},
        {"default", -1.0f, -100.0f, false, 1, 0.5f, PlaybackController::eFadeLinear},
        {"instant change", 2.0f, 1.0f, true, 1, 0.00001f, PlaybackController::eFadeLinear},
        {"ease in and out", -1.0f, -100.0f, false, 2, 0.5f, PlaybackController::eFadeEased},
        {"unused kind", -1.0f, -100.0f, false, 3, 0.5f, PlaybackController::eFadeLinear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActingPaletteGroup* group = mpCalm->GetDefaultPaletteGroup();
        group->mIdleTransitionTimeOverride = c.groupOverride;
        group->mIdleTransitionKind.mVal = c.kind;
        mpCalm->mInstantChange = c.instant;
        // An absent key is not the same as a stored number, so the default case has to remove what
        // an earlier case set.
        if (c.preference < -10.0f)
            mpPrefs->RemoveKey(Symbol("Style Idle Transition Time"));
        else
            SetPref("Style Idle Transition Time", c.preference);
        ASSERT_TRUE(Request(1, "Alice", mpCalm));
        Status* calm = Current("Alice");
        EXPECT_FLOAT_EQ(calm->mpController->mFadeDuration, c.fade);
        EXPECT_EQ(calm->mpController->mFadeCurve, c.curve);
        // Without this the next request would find Calm already playing and be refused, and it
        // would no longer be a first mood.
        ClearActingRuntimeState();
    }
}

TEST_F(MoodIdleTest, TheInOverrideTimesOnlyAFirstMoodAndTheOutgoingGroupTimesTheChange)
{
    // The in override beats even the group's own time, 0.2 against 1.5, but only while nothing
    // plays in the slot.
    SetPref("Style Idle Transition In Time Override", 0.2f);
    mpCalm->GetDefaultPaletteGroup()->mIdleTransitionTimeOverride = 1.5f;
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    EXPECT_FLOAT_EQ(Current("Alice")->mpController->mFadeDuration, 0.2f);

    // For a change, the incoming group's time is asked first and the outgoing group's second.
    // Happy has none, so Calm's 1.5 applies and the in override of 0.2 does not.
    ASSERT_TRUE(Request(1, "Alice", mpHappy));
    EXPECT_FLOAT_EQ(Current("Alice")->mpController->mFadeDuration, 1.5f) << "Happy sets no time of its own";

    // Both groups now have a time, 3 for the incoming Calm and 0.75 for the outgoing Happy, which
    // shows which one comes first.
    mpCalm->GetDefaultPaletteGroup()->mIdleTransitionTimeOverride = 3.0f;
    mpHappy->GetDefaultPaletteGroup()->mIdleTransitionTimeOverride = 0.75f;
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    EXPECT_FLOAT_EQ(Current("Alice")->mpController->mFadeDuration, 3.0f) << "the incoming group's own time wins";
}

// The one game whose moods were tuned to a short fade for one agent.
TEST_F(MoodIdleTest, TheCompatibilityFadeAppliesToItsGameAgentAndMoodInitialOnly)
{
    ActingPaletteClass* bored = mGuide.AddPaletteClass(false);
    bored->mName = "bored";
    bored->GetDefaultPaletteGroup()->mIdle.SetName("calm.anm");
    Scene& scene = NewScene("B.scene");
    mAgents.push_back(MakeAgent(scene, "tolvin"));

    struct Case {
        const char* game;
        const char* agent;
        ActingPaletteClass* from;
        ActingPaletteClass* to;
        float fade;
    };
    // The first two rows get the short fade with "bored" on either side of the change, and the
    // game name may carry more digits. Each other row breaks one condition: the mood, the agent or
    // the game.
    const Case cases[] = {
        {"MossburyTolvin1", "tolvin", bored, mpHappy, 0.05f}, {"MossburyTolvin101", "tolvin", mpHappy, bored, 0.05f},
        {"MossburyTolvin1", "tolvin", mpCalm, mpHappy, 0.5f}, {"MossburyTolvin1", "Alice", bored, mpHappy, 0.5f},
        {"Mossbury", "tolvin", bored, mpHappy, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " " + c.agent + " " + c.from->mName.c_str());
        GameEngine::SetGameName(c.game);
        ASSERT_TRUE(Request(1, c.agent, c.from));
        // Even in a matching game, a mood with nothing before it keeps the usual 0.5 s; the short
        // fade is for changes.
        EXPECT_FLOAT_EQ(Current(c.agent)->mpController->mFadeDuration, 0.5f) << "a first mood";
        ASSERT_TRUE(Request(1, c.agent, c.to));
        EXPECT_FLOAT_EQ(Current(c.agent)->mpController->mFadeDuration, c.fade);
        ClearActingRuntimeState();
    }
}

TEST_F(MoodIdleTest, TheNewLoopStartsAtThePhaseOfTheOneItFadesInOver)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    // The first frame does not advance the new controller, so the time reached is 0.5 + 0.25 =
    // 0.75.
    Frame(0.5f);
    Frame(0.5f);
    Frame(0.25f);
    Status* calm = Current("Alice");
    EXPECT_FLOAT_EQ(calm->mpController->GetTime(), 0.75f);
    ASSERT_TRUE(Request(1, "Alice", mpHappy));
    EXPECT_FLOAT_EQ(Current("Alice")->mpController->GetLength(), 4.0f);
    // Calm's loop is half of 4 s, so 0.75 of 2 s is a fraction of 0.375, and 0.375 of 4 s is 1.5.
    EXPECT_FLOAT_EQ(Current("Alice")->mpController->GetTime(), 1.5f) << "the same fraction of a loop twice as long";
}

TEST_F(MoodIdleTest, AMoodSetsTheAgentsTalkingIdleAndAMumbleMouthThatLoads)
{
    AddAnimation("talk.anm", 1.0f);
    ActingPaletteGroup* group = mpCalm->GetDefaultPaletteGroup();
    group->mTalkingIdle.SetName("talk.anm");
    // The mouth animation is loaded before its key is set, so a name without a file leaves the
    // agent without the key.
    group->mMumbleMouth.SetName("missing.anm");
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    EXPECT_EQ(KeyOf<AnimOrChore>("Alice", "Talking Idle").GetName(), String("talk.anm"));
    EXPECT_FALSE(PropsOf("Alice").ExistKey(Symbol("Mumble Mouth Animation"), true)) << "it does not load";

    group->mMumbleMouth.SetName("talk.anm");
    // Happy goes in between because Calm, still playing, would refuse a second request and its new
    // mouth animation would not be applied. Happy also empties the talking idle, so the previous
    // mood's does not linger.
    ASSERT_TRUE(Request(1, "Alice", mpHappy, -1));
    EXPECT_EQ(KeyOf<AnimOrChore>("Alice", "Talking Idle").GetName(), String()) << "Happy has none";
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    EXPECT_EQ(KeyOf<AnimOrChore>("Alice", "Mumble Mouth Animation").GetName(), String("talk.anm"));
}

TEST_F(MoodIdleTest, ANamedGroupPlaysItsOwnIdle)
{
    ActingPaletteGroup* arms = mpCalm->AddPaletteGroup(String("Arms Crossed"));
    arms->mIdle.SetName("happy.anm");
    ASSERT_TRUE(Request(1, "Alice", mpCalm, arms->miUniqueID));
    EXPECT_EQ(Current("Alice")->mGroupID, arms->miUniqueID);
    EXPECT_EQ(Current("Alice")->mpController->mName, Symbol("happy.anm"));
    // What is playing is told apart by group as well as by mood, so going back to the default
    // group is a change.
    EXPECT_TRUE(Request(1, "Alice", mpCalm)) << "the default group is another group";
    EXPECT_EQ(Current("Alice")->mGroupID, mpCalm->mDefaultPaletteGroupID);
}

TEST_F(MoodIdleTest, EachSlotKeepsItsOwnChain)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    ASSERT_TRUE(Request(2, "Alice", mpHappy));
    Status* first = Current("Alice", 1);
    Status* second = Current("Alice", 2);
    ASSERT_NE(first, second);
    EXPECT_EQ(second->mpPrevious, nullptr);
    // Priority counts places within one slot's chain, so the first status of slot 2 starts at -600
    // just like that of slot 1.
    EXPECT_EQ(second->mPriority, -600);
    EXPECT_NE(first->mpController, second->mpController);
    EXPECT_TRUE(Request(2, "Alice", nullptr));
    EXPECT_EQ(first->mState, Status::eFadingIn) << "slot 1 untouched";
    EXPECT_EQ(second->mState, Status::eFadingOut);
}

// Only slots 1 to 4 keep chains. The style module sends slot 5 where its
// re-apply step uses slot 4, so a slot-5 request acts on slot 4; any other
// slot is ignored and nothing is made.
TEST_F(MoodIdleTest, ASlotFiveRequestActsOnSlotFourAndOtherSlotsAreIgnored)
{
    ASSERT_TRUE(Request(4, "Alice", mpCalm));
    EXPECT_FALSE(Request(5, "Alice", mpCalm)) << "the mood slot 4 plays";
    ASSERT_TRUE(Request(5, "Alice", mpHappy));
    // ChainOf takes the chain's index from 0, while Current takes the slot number from 1, so index
    // 3 is slot 4.
    EXPECT_EQ(ChainOf("Alice", 3).size(), 2u);
    EXPECT_EQ(Current("Alice", 4)->mpPaletteClass, mpHappy);
    EXPECT_EQ(Current("Alice", 5), nullptr);
    // An empty idle asks for a stop, and through slot 5 it too reaches slot 4.
    EXPECT_TRUE(ActingPaletteClass::SetActiveIdle(5, String("Alice"), AnimOrChore(), -1));
    EXPECT_EQ(Current("Alice", 4)->mState, Status::eFadingOut);

    ClearActingRuntimeState();
    // Counted after the clear, so a difference at the end can come only from the requests to
    // ignored slots.
    const int controllers = PlaybackController::GetCount();
    AnimOrChore idle;
    idle.SetName("calm.anm");
    for (int slot : {0, -1, 6, 100}) {
        EXPECT_FALSE(Request(slot, "Bob", mpCalm)) << slot;
        // Even the empty request, which succeeds on an idle valid slot, returns false here.
        EXPECT_FALSE(Request(slot, "Bob", nullptr)) << slot;
        EXPECT_FALSE(ActingPaletteClass::SetActiveIdle(slot, String("Bob"), idle, -1)) << slot;
        EXPECT_EQ(Current("Bob", slot), nullptr);
    }
    EXPECT_EQ(StatusCount(), 0);
    EXPECT_EQ(PlaybackController::GetCount(), controllers);
}

TEST_F(MoodIdleTest, AMoodForAnAgentThatDoesNotExistPlaysNothing)
{
    // The request is accepted and gets a status although nothing can play. With no fade to wait
    // for, the status is steady at once and does not block the chain.
    ASSERT_TRUE(Request(1, "Nobody", mpCalm));
    EXPECT_THAT(Texts(), ElementsAre("ActingPaletteClass::PaletteClassStatus::TransitionIn::local::Play Error, "
                                     "unable to find agent: Nobody"));
    Status* status = Current("Nobody");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->mState, Status::eSteady);
    EXPECT_FALSE(status->mpController);
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart) << "no controller made";
    Frame();
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart);

    // The first status has no controller whose fade could end it, so it must go without one, after
    // a single frame.
    ASSERT_TRUE(Request(1, "Nobody", mpHappy));
    Frame();
    EXPECT_EQ(ChainOf("Nobody").size(), 1u) << "the one before ended at once";
}

TEST_F(MoodIdleTest, AnExplicitIdleThatLoadsIsNotReplacedByOneThatDoesNotNorTheOtherWayRound)
{
    // One explicit idle does not displace another, whether or not either of them loads. A mood
    // does displace one, as the last request shows.
    AnimOrChore wave;
    wave.SetName("happy.anm");
    AnimOrChore missing;
    missing.SetName("missing.anm");
    ASSERT_TRUE(ActingPaletteClass::SetActiveIdle(1, String("Alice"), wave, -1));
    Status* playing = Current("Alice");
    EXPECT_EQ(playing->mStatusType, Status::eExplicitIdle);
    // An explicit idle belongs to no palette group, hence -1, and it gives the agent no talking
    // idle.
    EXPECT_EQ(playing->mGroupID, -1);
    EXPECT_EQ(playing->mpController->mName, Symbol("happy.anm"));
    EXPECT_EQ(KeyOf<AnimOrChore>("Alice", "Talking Idle").GetName(), String());
    EXPECT_FALSE(ActingPaletteClass::SetActiveIdle(1, String("Alice"), missing, -1));
    EXPECT_EQ(Current("Alice"), playing);

    ASSERT_TRUE(ActingPaletteClass::SetActiveIdle(1, String("Bob"), missing, -1));
    EXPECT_EQ(Current("Bob")->mState, Status::eSteady) << "nothing to play";
    EXPECT_FALSE(ActingPaletteClass::SetActiveIdle(1, String("Bob"), wave, -1));
    EXPECT_TRUE(Request(1, "Bob", mpCalm)) << "a mood is no explicit idle";
}

TEST_F(MoodIdleTest, AChoreIdlePlaysWithItsDefaultAgentStandingForTheAgent)
{
    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    chore->mName = "fidget.chore";
    chore->mLength = 3.0f;
    // The chore names no world agent. Its "Default" is mapped to the agent of the request when it
    // is played, which the log line confirms.
    chore->AddAgent(String("Default"));
    // Put in the cache under its name so that the idle, which holds only the name, finds it
    // without a file.
    Cache().AddObject<Chore>(String("fidget.chore"), chore);
    AnimOrChore fidget;
    fidget.SetName("fidget.chore");
    ASSERT_TRUE(ActingPaletteClass::SetActiveIdle(1, String("Alice"), fidget, -1));
    Status* status = Current("Alice");
    ASSERT_TRUE(status->mpController);
    EXPECT_EQ(status->mpController->mPriority, -600);
    EXPECT_TRUE(status->mpController->mFlags & PlaybackController::eLooping);
    EXPECT_THAT(Texts(), Contains("Remapping chore agent \"Default\" to world agent \"Alice\""));
}

} // namespace
} // namespace mood_idle_test
