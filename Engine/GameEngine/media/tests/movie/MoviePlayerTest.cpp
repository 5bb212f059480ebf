// Movie players on agents over movies made by the test: when a movie opens,
// plays, stops, loops and closes, what the console says when it cannot, and
// how the players share the scratch buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/memory/TempHeap.h"
#include "Install/EngineInstall.h"
#include "media/movie/MoviePlayer.h"
#include "media/movie/MovieScratch.h"
#include "Platform/video/MovieMaker.h"
#include "scene/nodes/Node.h"
#include "scene/tests/AgentTestSupport.h"

namespace movie_player_test {
namespace {

constexpr float kStep = 1.0f / 30.0f;

class MoviePlayerTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eMedia>();
        InstallMedia();
        AgentModules::CreateAllModuleProps();
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir.path() + "/Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();
        mScene = &NewScene("Hall.scene");
        mCapture.Clear();
    }
    void TearDown() override
    {
        AgentTest::TearDown();
        UninstallMedia();
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
    }

    void WriteMovie(const std::string& name, int frames)
    {
        MovieMaker::Options options;
        options.mWidth = 16;
        options.mHeight = 12;
        options.mFrames = frames;
        std::string error;
        ASSERT_TRUE(MovieMaker::MakeFile(options, mDir.path() + "/" + name, error)) << error;
    }

    // Agents with the movie module, set up together.
    std::vector<MoviePlayer*> Screens(const std::vector<std::string>& names)
    {
        std::vector<Ptr<Agent>> agents;
        for (const std::string& name : names)
            agents.push_back(
                MakeAgent(*mScene, name, &NewSceneSet(name, {AgentModules::GetHandle(AgentModules::eMoviePlayer)})));
        mScene->Initialize();
        std::vector<MoviePlayer*> players;
        for (const Ptr<Agent>& agent : agents) {
            players.push_back(agent->GetNode()->GetObjData<MoviePlayer>(Symbol(), false));
            EXPECT_NE(players.back(), nullptr);
        }
        return players;
    }
    MoviePlayer& Screen(const std::string& name) { return *Screens({name}).front(); }

    template <class T>
    static void Set(MoviePlayer& player, const Symbol& key, const T& value)
    {
        player.mpAgent->GetAgentProps()->SetKeyValue(key, value, true);
        PropertySet::UpdateAllPendingCallbacks();
    }
    static bool PlayingKey(MoviePlayer& player)
    {
        bool playing = true;
        player.mpAgent->GetAgentProps()->GetKeyValue(MoviePlayer::kMoviePlaying, playing, 1);
        return playing;
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            MoviePlayer::UpdateAll(kStep);
    }
    std::string Path(const std::string& name) const { return std::string(FolderFile(name).c_str()); }

    DirectoryPosix* mpModules = nullptr;
    Scene* mScene = nullptr;
};

TEST_F(MoviePlayerTest, TheModuleFileHoldsTheFiveKeysWithTheirDefaults)
{
    MoviePlayer& player = Screen("screen");
    EXPECT_EQ(player.GetMoviePath(), String());
    EXPECT_EQ(player.GetTextureName(), String());
    EXPECT_FALSE(player.IsLooping());
    EXPECT_FALSE(player.GetPlaying());
    EXPECT_EQ(player.GetVolumeScale(), 2.0f);
    EXPECT_EQ(MoviePlayer::FindById(player.GetId()), &player);
}

TEST_F(MoviePlayerTest, NothingOpensUntilTheMovieIsBothNamedAndPlaying)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(2);
    EXPECT_FALSE(player.IsOpen());
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    EXPECT_TRUE(player.NeedsOpen());
    EXPECT_FALSE(player.IsOpen());
    Frames(1);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(player.HasFrame());
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 1);
    EXPECT_EQ(player.GetMoviePath(), FolderFile("intro.mkv"));
}

TEST_F(MoviePlayerTest, TheLastFrameStopsTheMovieAndStaysShown)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(3);
    EXPECT_FALSE(player.GetPlaying());
    EXPECT_FALSE(PlayingKey(player));
    Frames(5);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(player.HasFrame());
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 3);
}

TEST_F(MoviePlayerTest, TheSameNameAgainDoesNotRestartAndLoopingWraps)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(player, MoviePlayer::kMovieLooping, true);
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(2);
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    EXPECT_FALSE(player.NeedsOpen());
    Frames(3);
    // Frames 3, then 1 and 2 of the second time round.
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 2);
    EXPECT_TRUE(player.GetPlaying());
    EXPECT_TRUE(PlayingKey(player));
}

TEST_F(MoviePlayerTest, ResumingTheEngineDoesNotStartAStoppedMovie)
{
    WriteMovie("intro.mkv", 5);
    const std::vector<MoviePlayer*> screens = Screens({"screen", "other"});
    MoviePlayer& player = *screens[0];
    MoviePlayer& other = *screens[1];
    for (MoviePlayer* p : {&player, &other}) {
        Set(*p, MoviePlayer::kMovieName, String("intro.mkv"));
        Set(*p, MoviePlayer::kMoviePlaying, true);
    }
    Frames(1);
    Set(player, MoviePlayer::kMoviePlaying, false);
    MoviePlayer::PauseAll(true);
    EXPECT_TRUE(other.GetDecoder().IsPaused());
    MoviePlayer::PauseAll(false);
    EXPECT_TRUE(player.GetDecoder().IsPaused());
    EXPECT_FALSE(other.GetDecoder().IsPaused());
    Frames(2);
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 1);
    EXPECT_EQ(other.GetDecoder().GetCurrentFrame(), 3);
}

TEST_F(MoviePlayerTest, TheVolumeRuleScalesTruncatesAndClamps)
{
    const struct {
        float mSoundEffects;
        float mScale;
        int mVolume;
    } cases[] = {
        {1.0f, 2.0f, 65536}, {1.0f, 0.5f, 16384}, {0.25f, 2.0f, 16384}, {1.0f, 3.0f, 65536},
        {-1.0f, 2.0f, 0},    {0.0f, 2.0f, 0},     {0.1f, 1.0f, 3276},   {1.0f, -0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoviePlayer::ComputeVolume(c.mSoundEffects, c.mScale), c.mVolume)
            << c.mSoundEffects << " x " << c.mScale;
}

TEST_F(MoviePlayerTest, AMissingFileIsNotSetAndClosesTheMovieThatWasOpen)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    ASSERT_TRUE(player.IsOpen());
    mCapture.Clear();
    Set(player, MoviePlayer::kMovieName, String("missing.mkv"));
    EXPECT_EQ(mCapture.Text(), "Failed to set movie \"missing.mkv\".\n");
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.HasFrame());
    EXPECT_FALSE(player.NeedsOpen());
    EXPECT_EQ(player.GetMoviePath(), String());
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
}

TEST_F(MoviePlayerTest, ADamagedFileFailsToOpenAndStopsPlaying)
{
    std::ofstream(mDir.path() + "/broken.mkv") << "not a movie at all";
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("broken.mkv"));
    Set(player, MoviePlayer::kMoviePlaying, true);
    mCapture.Clear();
    Frames(1);
    EXPECT_EQ(mCapture.Text(), "Failed to open movie \"" + Path("broken.mkv") + "\".\n");
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.GetPlaying());
    EXPECT_FALSE(PlayingKey(player));
    EXPECT_FALSE(player.NeedsOpen());
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
    EXPECT_EQ(TempHeap::GetMark(), 0u);
}

TEST_F(MoviePlayerTest, ReclaimingMemoryClosesOnlyMoviesPausedAtTheirStartOrEnd)
{
    WriteMovie("intro.mkv", 2);
    WriteMovie("loop.mkv", 4);
    const std::vector<MoviePlayer*> screens = Screens({"ended", "playing"});
    MoviePlayer& ended = *screens[0];
    MoviePlayer& playing = *screens[1];
    Set(ended, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(playing, MoviePlayer::kMovieName, String("loop.mkv"));
    for (MoviePlayer* p : {&ended, &playing})
        Set(*p, MoviePlayer::kMoviePlaying, true);
    Frames(3);
    ASSERT_FALSE(ended.GetPlaying());
    mCapture.Clear();
    MoviePlayer::Release();
    EXPECT_EQ(mCapture.Text(), "Releasing movie " + Path("intro.mkv") + "\n");
    EXPECT_FALSE(ended.IsOpen());
    EXPECT_TRUE(ended.NeedsOpen());
    EXPECT_TRUE(playing.IsOpen());
    // Played again, it opens again from its start.
    Set(ended, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    EXPECT_TRUE(ended.IsOpen());
    EXPECT_EQ(ended.GetDecoder().GetCurrentFrame(), 1);
}

TEST_F(MoviePlayerTest, MoviesShareOneScratchBufferAndGiveBackTheMark)
{
    WriteMovie("intro.mkv", 3);
    const uint32_t mark = TempHeap::GetMark();
    const std::vector<MoviePlayer*> screens = Screens({"first", "second"});
    MoviePlayer& first = *screens[0];
    MoviePlayer& second = *screens[1];
    Set(first, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(first, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    EXPECT_EQ(MovieScratch::GetUseCount(), 1);
    EXPECT_EQ(MovieScratch::GetSize(), TempHeap::kLargeSize - MovieScratch::kReserve);
    Set(second, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(second, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    EXPECT_EQ(MovieScratch::GetUseCount(), 2);
    first.Close();
    EXPECT_EQ(MovieScratch::GetUseCount(), 1);
    EXPECT_NE(MovieScratch::GetSize(), 0u);
    second.Close();
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
    EXPECT_EQ(MovieScratch::GetSize(), 0u);
    EXPECT_EQ(TempHeap::GetMark(), mark);
}

TEST_F(MoviePlayerTest, TheScratchBufferHandsOutBlocksUntilItIsFull)
{
    MovieScratch::Acquire();
    ASSERT_EQ(MovieScratch::GetUseCount(), 1);
    MovieScratch& scratch = MovieScratch::Get();
    mCapture.Clear();
    void* a = scratch.Alloc(10);
    void* b = scratch.Alloc(40);
    EXPECT_EQ(MovieScratch::GetBytesUsed(), 32u + 64u);
    void* big = scratch.Alloc(MovieScratch::GetSize());
    scratch.Free(big);
    scratch.Free(a);
    EXPECT_EQ(MovieScratch::GetBytesUsed(), 96u);
    scratch.Free(b);
    EXPECT_EQ(MovieScratch::GetBytesUsed(), 0u);
    EXPECT_EQ(mCapture.DebugText(), "Bink Alloc 32 from TempBuffer\nBink Alloc 64 from TempBuffer\nBink Alloc " +
                                        std::to_string(MovieScratch::GetSize()) +
                                        " from Heap\nBink Free to Heap\nBink Free to TempBuffer\nBink Free to "
                                        "TempBuffer\n  TempBuffer is empty\n");
    MovieScratch::Release();
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
}

} // namespace
} // namespace movie_player_test
