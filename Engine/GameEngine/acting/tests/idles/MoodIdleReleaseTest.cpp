/*
 * Covers the ways mood statuses end other than by a new request: release of an owner, a clear of
 * the run-time state, removal of the scenes and deletion of the mood. Requests made with an owner
 * number build the chains; the release then drops that owner's statuses, closes the gaps and
 * clears style keys on the agents concerned. Agents are found through the actor map or by the
 * chain's key, so some tests also check the log lines of that lookup.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/maps/ActorAgentMapper.h"
#include "acting/tests/idles/MoodIdleTestSupport.h"
#include "meta/MetaStream.h"
#include "shell/seams/ActingSeam.h"

namespace mood_idle_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Two keys for each of five slots; the first slot's have no number.
constexpr const char* kSlotKeys[] = {"Style Idle",   "Style Guide", "Style Idle2",  "Style Guide2", "Style Idle3",
                                     "Style Guide3", "Style Idle4", "Style Guide4", "Style Idle5",  "Style Guide5"};

// What a dialog run's requests leave on an agent: style idles on, the slot
// keys set.
class MoodIdleReleaseTest : public MoodIdleTest {
protected:
    void SetStyleKeys(const char* agent)
    {
        PropertySet& props = PropsOf(agent);
        props.SetKeyValue(Symbol("Style Idles On"), true, true);
        for (const char* key : kSlotKeys)
            props.SetKeyValue(Symbol(key), String("Calm"), true);
    }
    std::vector<std::string> SlotKeyValues(const char* agent)
    {
        std::vector<std::string> values;
        for (const char* key : kSlotKeys)
            values.push_back(KeyOf<String>(agent, key).ToStdString());
        return values;
    }
};

TEST_F(MoodIdleReleaseTest, ReleasingAnOwnerEndsOnlyItsStatusesAndClearsItsAgentsStyleKeys)
{
    // Each agent gets the same keys, so whichever are cleared afterwards show whom the release
    // touched.
    for (const char* agent : {"Alice", "Bob", "Carol"})
        SetStyleKeys(agent);
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, 7));
    // Owner 7's status lies beneath owner 8's in one chain, so releasing 7 has to take out the
    // lower link and keep the upper.
    ASSERT_TRUE(Request(2, "Bob", mpHappy, -1, 7));
    ASSERT_TRUE(Request(2, "Bob", mpCalm, -1, 8));
    ASSERT_TRUE(Request(1, "Carol", mpCalm, -1, -1));
    FadeInFully();
    // The release deletes this status, so its controller is held here to watch the fade that goes
    // on without it.
    Ptr<PlaybackController> alices = Current("Alice")->mpController;
    Status* bobs = Current("Bob", 2);
    Status* carols = Current("Carol");

    ActingPaletteClass::ReleaseOwnedStatuses(7);
    EXPECT_THAT(ChainOf("Alice"), IsEmpty());
    EXPECT_THAT(ChainOf("Bob", 1), ElementsAre(bobs)) << "owner 8's status plays on";
    EXPECT_EQ(bobs->mpPrevious, nullptr);
    // With the status below gone, the survivor takes the bottom place and its priority, -600.
    EXPECT_EQ(bobs->mPriority, -600);
    EXPECT_THAT(ChainOf("Carol"), ElementsAre(carols));
    EXPECT_EQ(carols->mState, Status::eSteady);
    EXPECT_TRUE(alices->mFlags & PlaybackController::eFadingOut) << "let go of, fading out by itself";

    EXPECT_FALSE(KeyOf<bool>("Alice", "Style Idles On"));
    EXPECT_THAT(SlotKeyValues("Alice"), testing::Each(""));
    // Bob's flag goes off although owner 8's status plays on: one released status in his chain is
    // enough.
    EXPECT_FALSE(KeyOf<bool>("Bob", "Style Idles On"));
    EXPECT_TRUE(KeyOf<bool>("Carol", "Style Idles On"));
    EXPECT_THAT(SlotKeyValues("Carol"), testing::Each("Calm"));

    // Four frames of 0.25 s are more than the 0.5 s fade needs.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_TRUE(alices->mFlags & PlaybackController::eDone);
}

TEST_F(MoodIdleReleaseTest, UnderManualControlReleasingLeavesStyleIdlesOnButEmptiesTheKeys)
{
    SetStyleKeys("Alice");
    // Manual control protects just the on/off flag; the slot keys are emptied as usual.
    SetStyleIdleManualControl(true);
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, 3));
    ActingPaletteClass::ReleaseOwnedStatuses(3);
    EXPECT_THAT(ChainOf("Alice"), IsEmpty());
    EXPECT_TRUE(KeyOf<bool>("Alice", "Style Idles On"));
    EXPECT_THAT(SlotKeyValues("Alice"), testing::Each(""));
}

TEST_F(MoodIdleReleaseTest, ReleasingAnOwnerWithoutStatusesChangesNoAgent)
{
    SetStyleKeys("Alice");
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, 3));
    mCapture.Clear();
    // Owner 4 has no status, so the release ends before any agent is looked up.
    ActingPaletteClass::ReleaseOwnedStatuses(4);
    EXPECT_EQ(ChainOf("Alice").size(), 1u);
    EXPECT_TRUE(KeyOf<bool>("Alice", "Style Idles On"));
    EXPECT_THAT(Texts(), IsEmpty()) << "the actor map is not even asked";
}

// The chains are keyed by agent name; the actor map is asked first, and the
// key itself names the agent when the map gives none.
TEST_F(MoodIdleReleaseTest, AReleasedAgentIsFoundThroughTheActorMapElseByItsName)
{
    SetStyleKeys("Alice");
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, 3));
    mCapture.Clear();
    ActingPaletteClass::ReleaseOwnedStatuses(3);
    // With no map named in the preferences, both warnings appear and the chain's key "Alice" is
    // used as the agent's name.
    EXPECT_THAT(Texts(), ElementsAre("warning: actor agent map not specified in prefs",
                                     "warning: unable to open actor agent map: "));
    EXPECT_FALSE(KeyOf<bool>("Alice", "Style Idles On"));

    ActorAgentMapper actors;
    // Carol is mapped to a different agent and Alice is left out, so one release takes both paths.
    actors.mActorAgentMap.SetKeyValue<String>(Symbol("Carol"), String("Bob"), true);
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("actors.aam"), &actors, GetMetaClassDescription<ActorAgentMapper>()));
    mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
    // The first release cleared Alice's keys, so they are set again for the second.
    for (const char* agent : {"Alice", "Bob", "Carol"})
        SetStyleKeys(agent);
    ASSERT_TRUE(Request(1, "Alice", mpCalm, -1, 4));
    ASSERT_TRUE(Request(1, "Carol", mpCalm, -1, 4));
    mCapture.Clear();
    ActingPaletteClass::ReleaseOwnedStatuses(4);
    EXPECT_THAT(Texts(), ElementsAre("Loaded: actors.aam", " warning: unable to find agent for actor: Alice"));
    EXPECT_FALSE(KeyOf<bool>("Alice", "Style Idles On"));
    EXPECT_FALSE(KeyOf<bool>("Bob", "Style Idles On")) << "the map's agent for Carol";
    // The map's answer replaces the key: Bob was cleared in Carol's place, and the agent named
    // Carol keeps her flag.
    EXPECT_TRUE(KeyOf<bool>("Carol", "Style Idles On"));
}

TEST_F(MoodIdleReleaseTest, ClearingTheRunTimeStateLeavesNoStatusAndNoController)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    FadeInFully();
    ASSERT_TRUE(Request(1, "Alice", mpHappy));
    ASSERT_TRUE(Request(3, "Bob", mpHappy));
    AnimOrChore idle;
    idle.SetName("calm.anm");
    ASSERT_TRUE(ActingPaletteClass::SetActiveIdle(2, String("Carol"), idle, 5));
    Frame();
    // Alice has two, as Calm waits under Happy until that is fully in; Bob and Carol have one
    // each.
    ASSERT_EQ(StatusCount(), 4);
    ASSERT_GT(PlaybackController::GetCount(), mControllersAtStart);

    ActingSeam::Get().ClearActingRuntimeState();
    EXPECT_EQ(StatusCount(), 0);
    // Chains are indexed from 0 here, so this is slot 1. Its entry for the agent outlives the
    // statuses.
    EXPECT_NE(MoodIdleChains::Slot(0).Find(String("Alice")), nullptr) << "the entries stay, empty";
    EXPECT_EQ(Current("Alice"), nullptr);
    // The controllers are counted after a frame, which gives those let go of time to end.
    Frame();
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart) << "no idle plays on";
}

TEST_F(MoodIdleReleaseTest, RemovingEveryScenesClearsTheStatuses)
{
    ASSERT_TRUE(Request(1, "Alice", mpCalm));
    Scene::RemoveAll();
    EXPECT_EQ(StatusCount(), 0);
}

TEST_F(MoodIdleReleaseTest, DeletingAMoodDeletesItsStatusesAndFreesTheOnesAbove)
{
    ActingPaletteClass* doomed = mGuide.AddPaletteClass(false);
    doomed->mName = "Doomed";
    doomed->GetDefaultPaletteGroup()->mIdle.SetName("calm.anm");
    ASSERT_TRUE(Request(1, "Alice", doomed));
    // Puts Happy above the doomed mood, while Bob has the doomed mood alone, so the removal meets
    // both a covered status and a current one.
    ASSERT_TRUE(Request(1, "Alice", mpHappy));
    ASSERT_TRUE(Request(2, "Bob", doomed));
    Status* happy = Current("Alice");
    // The statuses refer to the class, so they have to go with it. Happy then moves down to -600
    // in the middle of its fade and still reaches steady.
    mGuide.RemovePaletteClass(doomed->miUniqueID);
    EXPECT_THAT(ChainOf("Alice"), ElementsAre(happy));
    EXPECT_EQ(happy->mpPrevious, nullptr);
    EXPECT_EQ(happy->mPriority, -600);
    EXPECT_THAT(ChainOf("Bob", 1), IsEmpty());
    FadeInFully();
    EXPECT_EQ(happy->mState, Status::eSteady);
    Frame();
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart + 1) << "only Happy's idle plays";
}

} // namespace
} // namespace mood_idle_test
