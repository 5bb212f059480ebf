// A chore that names and starts an agent's movie hands the agent's movie
// player (made when there is none) the chore's controller, which the player
// holds until a later chore replaces it or the chore completes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "media/tests/movie/MoviePlayerTestSupport.h"

namespace movie_player_test {
namespace {

constexpr int kKindProperty = 5;

// A property value that holds `value` from the chore's start.
template <class T>
AnimationValueInterfaceBase* Constant(const Symbol& key, const T& value)
{
    auto* curve = new KeyframedValue<T>();
    curve->mName = key;
    curve->SetValueKind(kKindProperty);
    typename KeyframedValue<T>::Sample* sample = curve->mSamples.AddDefault();
    sample->mTime = 0.0f;
    sample->mValue = value;
    curve->UpdateRecipTimes();
    return curve;
}

void KeyCurve(ChoreResource& resource, const char* name, std::initializer_list<std::pair<float, float>> keys)
{
    Ptr<AnimationValueInterfaceBase> value =
        resource.mControlAnimation.FindValue(Symbol(name), GetMetaClassDescription<float>());
    KeyframedValue<float>* curve = KeyframedValue<float>::FromValue(value.get());
    ASSERT_NE(curve, nullptr) << name;
    for (const auto& [time, sample] : keys) {
        KeyframedValue<float>::Sample* key = curve->mSamples.AddDefault();
        key->mTime = time;
        key->mValue = sample;
    }
    curve->UpdateRecipTimes();
}

class MovieChoreTest : public MoviePlayerTest {
protected:
    void TearDown() override
    {
        PlaybackController::EndAll();
        // The players let go of the completed chores on their next update.
        MoviePlayer::UpdateAll(0.0f);
        PlaybackController::DeleteUnreferenced();
        MoviePlayerTest::TearDown();
    }

    // A chore of one resource on the agent: "intro.anm", which names the
    // movie and plays it.
    Chore& IntroChore(const char* agent, const char* name = "intro.chore")
    {
        if (!Cache().FindObject("intro.anm")) {
            auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
            animation->mValues.Add(
                Ptr<AnimationValueInterfaceBase>(Constant(MoviePlayer::kMovieName, String("intro.mkv"))));
            animation->mValues.Add(Ptr<AnimationValueInterfaceBase>(Constant(MoviePlayer::kMoviePlaying, true)));
            animation->mLength = 2.0f;
            animation->mName = Symbol("intro.anm");
            Cache().AddObject<Animation>(String("intro.anm"), animation);
        }

        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = name;
        chore->mLength = 2.0f;
        Cache().AddObject<Chore>(String(name), chore);
        const int resource = chore->CreateResource(String("intro.anm"), 0);
        // A new resource's control curves have no keys, which would give it
        // no contribution: the animation is played whole over the chore.
        ChoreResource& r = *chore->GetResource(resource);
        KeyCurve(r, "time", {{0.0f, 0.0f}, {chore->mLength, 1.0f}});
        KeyCurve(r, "contribution", {{0.0f, 1.0f}});
        Ptr<ChoreAgent> choreAgent = chore->GetAgent(chore->AddAgent(String(agent)));
        choreAgent->AddResourceIndex(resource);
        choreAgent->mFlags.mFlags |= ChoreAgentInst::eAgentBindAlways;
        return *chore;
    }

    // The engine's frame, in its order, as far as chores and movies go.
    static void ChoreFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            PlaybackController::UpdateAll(kStep, kStep);
            ChoreInst::UpdateAll();
            // Directly: the scene fixture's animation seam is a fake.
            AnimationManager::UpdateAll(AnimationManager::eRouteAll);
            PropertySet::UpdateAllPendingCallbacks();
            MoviePlayer::UpdateAll(kStep);
        }
    }
};

TEST_F(MovieChoreTest, ThePlayerHoldsTheChoresControllerWithoutFollowingItsPause)
{
    WriteMovie("intro.mkv", 20);
    MoviePlayer& player = Screen("screen");
    Chore& chore = IntroChore("screen");
    Ptr<PlaybackController> controller(PlaybackController::Create());
    ASSERT_NE(chore.CreatePlayback(0, nullptr, controller, false), nullptr);
    // The chore's own controller, not the resource's sub-controller.
    EXPECT_EQ(player.GetPlaybackController(), controller.get());

    controller->Play();
    ChoreFrames(3);
    ASSERT_TRUE(player.IsOpen());
    EXPECT_TRUE(player.GetPlaying());
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 3);

    // Only "Movie playing" pauses the movie.
    controller->Pause();
    ChoreFrames(2);
    EXPECT_FALSE(player.GetDecoder().IsPaused());
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 5);
    EXPECT_EQ(player.GetPlaybackController(), controller.get());

    // A completed chore is not kept alive by the player.
    controller->Complete();
    ChoreFrames(1);
    EXPECT_EQ(player.GetPlaybackController(), nullptr);
    EXPECT_FALSE(player.GetDecoder().IsPaused());
}

TEST_F(MovieChoreTest, TheBoundAgentsPlayerIsFetchedOrMadeAndHoldsTheLatestChore)
{
    WriteMovie("intro.mkv", 3);
    Ptr<Agent> bare = MakeAgent(*mScene, "bare", &NewSceneSet("bare"));
    const std::vector<MoviePlayer*> screens = Screens({"screen", "other"});
    ASSERT_EQ(bare->GetNode()->GetObjData<MoviePlayer>(Symbol(), false), nullptr);
    Ptr<PlaybackController> controllers[3] = {Ptr<PlaybackController>(PlaybackController::Create()),
                                              Ptr<PlaybackController>(PlaybackController::Create()),
                                              Ptr<PlaybackController>(PlaybackController::Create())};
    ASSERT_NE(IntroChore("bare", "bare.chore").CreatePlayback(0, nullptr, controllers[0], false), nullptr);
    ASSERT_NE(IntroChore("other", "other.chore").CreatePlayback(0, nullptr, controllers[1], false), nullptr);

    // An agent without the movie module gets a player for the controller.
    MoviePlayer* made = bare->GetNode()->GetObjData<MoviePlayer>(Symbol(), false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPlaybackController(), controllers[0].get());
    EXPECT_EQ(screens[0]->GetPlaybackController(), nullptr);
    EXPECT_EQ(screens[1]->GetPlaybackController(), controllers[1].get());

    // A later chore replaces the held reference and lets go of the old one.
    const int before = controllers[1]->mRefCount;
    ASSERT_NE(IntroChore("other", "again.chore").CreatePlayback(0, nullptr, controllers[2], false), nullptr);
    EXPECT_EQ(screens[1]->GetPlaybackController(), controllers[2].get());
    EXPECT_EQ(controllers[1]->mRefCount, before - 1);
}

} // namespace
} // namespace movie_player_test
