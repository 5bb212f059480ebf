// Movie players on agents over movies made by the test: when a movie opens,
// plays, stops, loops and closes, what the console says when it cannot, and
// how the players share the scratch buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory/TempHeap.h"
#include "media/movie/MovieScratch.h"
#include "media/tests/movie/MoviePlayerTestSupport.h"

namespace movie_player_test {
namespace {

// With no key set by the test, the names are empty, both flags are off and the volume scale is 2,
// not 1.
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

// Setting the keys only marks the player as needing to open; the file is opened by the next
// update. Playing without a name does nothing, and the update that opens the movie also shows
// frame 1.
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

// Three updates reach the last of three frames, and that same update stops the movie. The five
// that follow must neither close it nor move the decoder off frame 3.
TEST_F(MoviePlayerTest, TheLastFrameStopsTheMovieAndStaysShown)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(3);
    EXPECT_FALSE(player.GetPlaying());
    // The stop must show in the playing key as well as in the player, or the two would disagree
    // about whether the movie runs.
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
    // Sent at frame 2. A restart here would make the next three updates show 1, 2, 3 and end on
    // frame 3; carrying on gives 3, 1, 2, so the check for frame 2 below tells the two apart.
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    EXPECT_FALSE(player.NeedsOpen());
    Frames(3);
    // Frames 3, then 1 and 2 of the second time round.
    EXPECT_EQ(player.GetDecoder().GetCurrentFrame(), 2);
    EXPECT_TRUE(player.GetPlaying());
    EXPECT_TRUE(PlayingKey(player));
}

// Both movies show frame 1 when one is stopped by its key. The pause and resume of all players may
// wake only the one whose key is still on: it goes on to 1 + 2 = 3, and the stopped one stays at
// 1.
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

// The volume is the product of both factors times 32768, cut to a whole number and held within 0
// to 65536. So 0.1 x 1 gives 3276.8 and becomes 3276, 1 x 3 gives 98304 and becomes 65536, and a
// negative factor gives 0.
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

// A name with no file behind it is refused at once, inside Set, without waiting for an update. The
// old movie is closed too, its scratch use is given back, and the path ends up empty rather than
// keeping either name.
TEST_F(MoviePlayerTest, AMissingFileIsNotSetAndClosesTheMovieThatWasOpen)
{
    WriteMovie("intro.mkv", 3);
    MoviePlayer& player = Screen("screen");
    Set(player, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(player, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    ASSERT_TRUE(player.IsOpen());
    // Empties the captured console text so that the comparison below sees just what this Set
    // prints.
    mCapture.Clear();
    Set(player, MoviePlayer::kMovieName, String("missing.mkv"));
    EXPECT_EQ(mCapture.Text(), "Failed to set movie \"missing.mkv\".\n");
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.HasFrame());
    EXPECT_FALSE(player.NeedsOpen());
    EXPECT_EQ(player.GetMoviePath(), String());
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
}

// Here the files exist, so setting the name succeeds and the failure comes with the update that
// tries to open them. The player then stops playing and no longer needs to open, which keeps it
// from trying and printing again on each frame.
TEST_F(MoviePlayerTest, ADamagedFileOrAnotherCodecFailsToOpenWithOneLineAndStopsPlaying)
{
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before a player reads it.
    std::ofstream(mDir.path() + "/broken.mkv") << "not a movie at all";
    WriteMovie("other.mkv", 3, "ffvhuff");
    const std::vector<MoviePlayer*> players = Screens({"broken screen", "other screen"});
    const char* const names[] = {"broken.mkv", "other.mkv"};
    for (int i = 0; i < 2; ++i) {
        const char* name = names[i];
        MoviePlayer& player = *players[size_t(i)];
        Set(player, MoviePlayer::kMovieName, String(name));
        Set(player, MoviePlayer::kMoviePlaying, true);
        mCapture.Clear();
        // Updates both players. In the second round the first has already given up, so the text
        // holds the second file's line alone.
        Frames(1);
        EXPECT_EQ(mCapture.Text(), "Failed to open movie \"" + Path(name) + "\".\n");
        EXPECT_FALSE(player.IsOpen()) << name;
        EXPECT_FALSE(player.GetPlaying()) << name;
        EXPECT_FALSE(PlayingKey(player)) << name;
        EXPECT_FALSE(player.NeedsOpen()) << name;
        // A failed open must undo its own scratch use and leave the temp heap's mark at 0;
        // otherwise the count would never come back to zero.
        EXPECT_EQ(MovieScratch::GetUseCount(), 0) << name;
        EXPECT_EQ(TempHeap::GetMark(), 0u) << name;
    }
}

// Release spares a movie in mid-play. One it closes still needs to open, unlike one that failed to
// open, so playing it again brings it back.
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
    // After three updates the two-frame movie has stopped on its last frame, while the four-frame
    // one is at frame 3 and still running.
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

// The first open takes the buffer and later opens only raise the use count; the buffer goes back
// to the temp heap when the count returns to 0.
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
    // The buffer is the whole large temp heap less a fixed reserve, so a second one would not fit
    // beside it.
    EXPECT_EQ(MovieScratch::GetSize(), TempHeap::kLargeSize - MovieScratch::kReserve);
    Set(second, MoviePlayer::kMovieName, String("intro.mkv"));
    Set(second, MoviePlayer::kMoviePlaying, true);
    Frames(1);
    EXPECT_EQ(MovieScratch::GetUseCount(), 2);
    // The movie that caused the buffer to be made closes first, which shows that the buffer
    // belongs to the count and not to that player.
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
    // Sizes are rounded up before they are counted: 10 becomes 32 and 40 becomes 64, so 96 bytes
    // are in use.
    void* a = scratch.Alloc(10);
    void* b = scratch.Alloc(40);
    EXPECT_EQ(MovieScratch::GetBytesUsed(), 32u + 64u);
    // With 96 bytes taken, a request for the full size cannot fit and comes from the ordinary
    // heap. It is not counted as used, and Free has to tell which of the two places a block came
    // from.
    void* big = scratch.Alloc(MovieScratch::GetSize());
    scratch.Free(big);
    // Freeing one block does not lower the count, which stays at 96; it falls to 0 when the last
    // block in the buffer is freed.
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

// Another user of the scratch heap takes bytes after the movies' acquire:
// the last release leaves them where they are (the next user gets other
// bytes), and the movies' block goes back once that user has let go.
TEST_F(MoviePlayerTest, TheLastReleaseLeavesWhatOthersTookAfterTheAcquire)
{
    ASSERT_EQ(TempHeap::GetMark(), 0u);
    MovieScratch::Acquire();
    ASSERT_NE(MovieScratch::GetSize(), 0u);
    // The mark just above the movies' block; going back to it later drops what the others took but
    // not that block.
    const uint32_t before = TempHeap::GetMark();
    auto* theirs = static_cast<unsigned char*>(TempHeap::Alloc(4096));
    ASSERT_NE(theirs, nullptr);
    std::memset(theirs, 0xA5, 4096);
    const uint32_t after = TempHeap::GetMark();

    // Lowering the mark here would hand the others' bytes to the next caller, so the count drops
    // to 0 while the mark stays put.
    MovieScratch::Release();
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
    EXPECT_EQ(TempHeap::GetMark(), after);
    auto* next = static_cast<unsigned char*>(TempHeap::Alloc(4096));
    ASSERT_NE(next, nullptr);
    // A different pattern from theirs, so any overlap of the two blocks would show up in the check
    // that follows.
    std::memset(next, 0x5A, 4096);
    EXPECT_TRUE(std::all_of(theirs, theirs + 4096, [](unsigned char c) { return c == 0xA5; }));

    // They let go; the next acquire finds the block free and takes it anew.
    TempHeap::SetMark(before);
    // The mark stands above the old movie block, not at 0. Getting the full size again shows that
    // the old block was reused rather than a smaller one made above it.
    MovieScratch::Acquire();
    EXPECT_EQ(MovieScratch::GetSize(), TempHeap::kLargeSize - MovieScratch::kReserve);
    MovieScratch::Release();
    EXPECT_EQ(TempHeap::GetMark(), 0u);
}

// An acquire that finds the scratch heap in use makes no buffer but still
// counts: a buffer made by a later acquire is not taken back while that
// first use lasts, and the last release leaves a heap it did not take alone.
TEST_F(MoviePlayerTest, EveryAcquireCountsWithOrWithoutABuffer)
{
    ASSERT_EQ(TempHeap::GetMark(), 0u);
    // Holding the lock during the first acquire is what makes the heap count as in use; it is let
    // go straight after.
    ASSERT_NE(TempHeap::LockRemaining(), nullptr);
    MovieScratch::Acquire();
    TempHeap::Unlock();
    EXPECT_EQ(MovieScratch::GetUseCount(), 1);
    EXPECT_EQ(MovieScratch::GetSize(), 0u);
    // The heap is free by now, but the count is already 1, so no new attempt is made to get a
    // buffer.
    MovieScratch::Acquire();
    EXPECT_EQ(MovieScratch::GetUseCount(), 2);
    EXPECT_EQ(MovieScratch::GetSize(), 0u) << "the uses share what the first found";
    auto* theirs = static_cast<unsigned char*>(TempHeap::Alloc(64));
    ASSERT_NE(theirs, nullptr);
    const uint32_t mark = TempHeap::GetMark();
    // Two releases match the two acquires. No block was taken, so the mark must still cover the 64
    // bytes allocated above.
    MovieScratch::Release();
    MovieScratch::Release();
    EXPECT_EQ(MovieScratch::GetUseCount(), 0);
    EXPECT_EQ(TempHeap::GetMark(), mark);
    // Gives those 64 bytes back, as other tests here expect to start with the mark at 0.
    TempHeap::SetMark(0);
}

} // namespace
} // namespace movie_player_test
