/*
 * Exercises the process-wide state behind GameEngine's static functions: the reset word, the busy
 * count, suspension, the name buffers, owned objects and the values read through preferences.
 * Tests without a fixture run with no engine object and expect defaults, while those on EngineTest
 * work through mpEngine and mpPrefs. Fakes for the platform and the clock and a recorder of
 * outgoing calls show what reaches the outside. Static values outlive a test, so several tests
 * clear them first or put them back at the end.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "filesys/KVArchive.h"
#include "meta/PerfCounter.h"
#include "shell/IsInRange.h"
#include "shell/testing/RecordingSeams.h"
#include "ShellTestSupport.h"

using shell_test::EngineTest;
using shell_test::FakeClock;
using shell_test::FakePlatform;

namespace {

// The low part of the word holds the reset code in bits 4-6, and user bit n sits at 0x100 << n.
// Both setters must leave the other's bits alone.
TEST(GameEngineFlagsTest, ResetCodeAndUserBitsShareTheWordThatSurvivesRestarts)
{
    // The exact values below count on this starting word, which is why the test ends by restoring
    // 0x10.
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x10u);
    // User bit 3 is 0x100 << 3 = 0x800, which joins the 0x10 already there.
    GameEngine::SetResetUserBit(3, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x810u);
    // Replacing swaps bits 4-6 and keeps the rest.
    GameEngine::SetResetCode(0x20, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x820u);
    // Without replacing, the new code is ORed in: 0x20 | 0x40 = 0x60, so the word becomes 0x860.
    GameEngine::SetResetCode(0x40, false);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x860u);
    // Replacing with 0 clears the whole code field and leaves just user bit 3.
    GameEngine::SetResetCode(0, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x800u);

    EXPECT_TRUE(GameEngine::GetResetUserBit(3));
    // Valid user bits are 0 to 7. The numbers 8 and -1 read as false here, and setting them below
    // leaves the word as it was.
    for (int n : {0, 2, 4, 7, 8, -1})
        EXPECT_FALSE(GameEngine::GetResetUserBit(n)) << n;
    GameEngine::SetResetUserBit(8, true);
    GameEngine::SetResetUserBit(-1, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x800u);
    // The highest user bit is 0x100 << 7 = 0x8000, added to the 0x800 of bit 3.
    GameEngine::SetResetUserBit(7, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x8800u);

    GameEngine::SetResetUserBit(7, false);
    GameEngine::SetResetUserBit(3, false);
    GameEngine::SetResetCode(0x10, true);
    EXPECT_EQ(GameEngine::GetResetFlags(), 0x10u);
}

// The root profiling counter exists from the program's load, before any
// engine, and stays in the counter list.
TEST(GameEngineValuesTest, TheRootCounterIsTopFromTheStart)
{
    PerfCounter& root = GameEngine::GetRootPerfCounter();
    EXPECT_EQ(root.mName, String("top"));
    // Repeated calls give the same object, so a caller may hold on to the reference.
    EXPECT_EQ(&GameEngine::GetRootPerfCounter(), &root);
    EXPECT_GE(PerfCounter::GetCounterCount(), 1);
    EXPECT_TRUE(root.mChildren.empty());
}

TEST(GameEngineValuesTest, IsInRangeIncludesBothEnds)
{
    // Reversed bounds such as 2..1 hold no value at all. Negative zero compares equal to zero and
    // is inside, and NaN fails each comparison and is outside.
    const struct {
        float value, low, high;
        bool in;
    } cases[] = {
        {1.0f, 1.0f, 2.0f, true},   {2.0f, 1.0f, 2.0f, true},           {1.5f, 1.0f, 2.0f, true},
        {0.99f, 1.0f, 2.0f, false}, {2.01f, 1.0f, 2.0f, false},         {1.5f, 2.0f, 1.0f, false},
        {-0.0f, 0.0f, 0.0f, true},  {std::nanf(""), 0.0f, 1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInRange(c.value, c.low, c.high), c.in) << c.value << " in " << c.low << ".." << c.high;
}

// The busy count runs 1, 2, 1, 0. The platform hears just the steps from 0 to 1 and from 1 to 0,
// so inner periods cost no platform call.
TEST(GameEngineBusyTest, NestedBusyPeriodsReachThePlatformOnceEachWay)
{
    FakePlatform platform;
    GameEngine::SetBusy(true);
    GameEngine::SetBusy(true);
    EXPECT_EQ(platform.mBusyOn, 1);
    GameEngine::SetBusy(false);
    // One period is still open here; telling the platform now would end the busy state too early.
    EXPECT_EQ(platform.mBusyOff, 0);
    GameEngine::SetBusy(false);
    EXPECT_EQ(platform.mBusyOn, 1);
    EXPECT_EQ(platform.mBusyOff, 1);
    EXPECT_EQ(GameEngine::GetBusyCount(), 0);
}

// An archive creating its access log marks the engine busy for that time.
TEST_F(EngineTest, ArchivesMarkTheEngineBusyThroughIt)
{
    FakePlatform platform;
    KVArchive archive;
    // The call fails, yet the counts below show one on and one off: the failing path closes its
    // busy period too.
    EXPECT_FALSE(archive.StartAccessLog()); // no location 4 here
    EXPECT_EQ(platform.mBusyOn, 1);
    EXPECT_EQ(platform.mBusyOff, 1);
}

TEST(GameEngineSuspendTest, SuspensionIsAFlagAndAResumeRestartsTheClocks)
{
    FakeClock clock;
    RecordingSeams seams;
    // Starts from no hold, so the value of 4 checked further down can come from the resume alone.
    ObjCacheMgr::ClearFrameRenderHold();

    GameEngine::SetSuspended(true);
    // Suspension does not nest like the busy count. The second call changes nothing, and the list
    // below holds each pause call once.
    GameEngine::SetSuspended(true);
    EXPECT_TRUE(GameEngine::IsSuspended());
    EXPECT_EQ(seams.Calls(), (std::vector<std::string>{"MoviePlayer::PauseAll(true)", "FmodAudio::PauseAllSounds(true)",
                                                       "FmodAudio::SetMasterMute(true)"}));
    seams.Clear();

    // A recognisable time stamp, so that the start tick read after the resume proves the clock was
    // restarted from the current time.
    FakeClock::sTimeStamp = 12345;
    GameEngine::SetSuspended(false);
    EXPECT_FALSE(GameEngine::IsSuspended());
    // The order matters to this comparison: movies and sounds resume first, then the flag is set
    // on the root controllers, and the master mute is lifted last.
    EXPECT_EQ(seams.Calls(),
              (std::vector<std::string>{"MoviePlayer::PauseAll(false)", "FmodAudio::PauseAllSounds(false)",
                                        "PlaybackController::SetFlagOnRootControllers(0x100000)",
                                        "FmodAudio::SetMasterMute(false)"}));
    EXPECT_EQ(CpuClock::GetInstance().mStartTicks, 12345u);
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 4);

    // A larger hold stays; a resume without a suspend does nothing.
    seams.Clear();
    GameEngine::SetSuspended(true);
    // Drops the hold of 4 left by the first resume before a larger one is set.
    ObjCacheMgr::ClearFrameRenderHold();
    ObjCacheMgr::HoldFrameRender(7);
    // The resume asks for 4 while 7 is in place, and the larger number wins.
    GameEngine::SetSuspended(false);
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 7);
    seams.Clear();
    GameEngine::SetSuspended(false);
    EXPECT_TRUE(seams.Calls().empty());
    ObjCacheMgr::ClearFrameRenderHold();
}

// Each size counts the closing zero, so a buffer of size n keeps at most n - 1 characters. The
// same checks run over all four setters through function pointers.
TEST(GameEngineNamesTest, NamesAreCutToTheirBuffersNeverWrittenPastThem)
{
    struct Setter {
        void (*set)(const char*);
        const char* (*get)();
        int size;
    };
    const Setter setters[] = {
        {&GameEngine::SetGameName, &GameEngine::GetGameName, GameEngine::kGameNameSize},
        {&GameEngine::SetFriendlyName, &GameEngine::GetFriendlyName, GameEngine::kFriendlyNameSize},
        {&GameEngine::SetSaveDataGameName, &GameEngine::GetSaveDataGameName, GameEngine::kSaveDataGameNameSize},
        {&GameEngine::SetSaveDataComment, &GameEngine::GetSaveDataComment, GameEngine::kSaveDataCommentSize},
    };
    // The save comment has a non-empty starting value, so the test puts it back once the loop has
    // overwritten it.
    EXPECT_STREQ(GameEngine::GetSaveDataComment(), "by Corvane");
    // The game name is empty while the friendly name is tried, so an empty
    // friendly name reads back empty too.
    for (const Setter& s : setters) {
        // The lengths lie around the limit: size - 1 fits whole, while size, size + 1 and 5000 are
        // all cut to size - 1 characters.
        for (int length : {0, 1, s.size - 1, s.size, s.size + 1, 5000}) {
            const std::string text(static_cast<size_t>(length), 'x');
            s.set(text.c_str());
            EXPECT_EQ(std::string(s.get()), text.substr(0, static_cast<size_t>(s.size - 1))) << s.size << " " << length;
        }
        // Null is accepted and empties the name. This also leaves the game name empty for the
        // friendly-name round that follows.
        s.set(nullptr);
        EXPECT_STREQ(s.get(), "");
    }
    GameEngine::SetSaveDataComment("by Corvane");
}

// The game name is chosen when the friendly name is read, not when it is set. After the friendly
// name is cleared, clearing the game name too makes the result empty.
TEST(GameEngineNamesTest, AnEmptyFriendlyNameGivesTheGameName)
{
    GameEngine::SetGameName("Tide Road");
    GameEngine::SetFriendlyName("");
    EXPECT_STREQ(GameEngine::GetFriendlyName(), "Tide Road");
    GameEngine::SetFriendlyName("The Tide Road");
    EXPECT_STREQ(GameEngine::GetFriendlyName(), "The Tide Road");
    GameEngine::SetFriendlyName(nullptr);
    GameEngine::SetGameName(nullptr);
    EXPECT_STREQ(GameEngine::GetFriendlyName(), "");
}

TEST(GameEngineObjectTest, WithoutAnEngineTheAccessorsGiveTheirDefaults)
{
    // Fatal on failure, because the defaults below hold just while no engine object exists.
    ASSERT_EQ(GameEngine::GetEngine(), nullptr);
    EXPECT_EQ(GameEngine::GetPrefsHandle().GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(GameEngine::GetLoadedPrefs(), nullptr);
    EXPECT_FALSE(GameEngine::HasCommandLine());
    EXPECT_TRUE(GameEngine::GetChoreFilterIncludesNonskeleton());
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextMinSeconds(), 1.0f);
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextSecondsPerLetter(), 0.075f);
    EXPECT_FALSE(GameEngine::IsUserDirectoryRedirected());
    EXPECT_GE(GameEngine::GetProcessorCount(), 1);
    for (int level = 0; level < GameEngine::eAudioLevelCount; ++level)
        EXPECT_EQ(GameEngine::GetAudioLevel(static_cast<GameEngine::AudioLevel>(level)), 1.0f);
}

// Appends its id to the log when destroyed, so the log shows the order of deletion. It keeps a
// reference, so the log must outlive each tracked object.
struct Tracked {
    Tracked(std::vector<int>& log, int id) : mLog(log), mId(id) {}
    virtual ~Tracked() { mLog.push_back(mId); }
    std::vector<int>& mLog;
    int mId;
};

TEST(GameEngineObjectTest, OwnedObjectsAreDeletedInTheOrderAdded)
{
    std::vector<int> deleted;
    GameEngine::AddOwnedObject(new Tracked(deleted, 0)); // no engine: deleted at once
    EXPECT_EQ(deleted, std::vector<int>{0});
    {
        GameEngine engine;
        EXPECT_EQ(GameEngine::GetEngine(), &engine);
        for (int id = 1; id <= 3; ++id)
            GameEngine::AddOwnedObject(new Tracked(deleted, id));
        // Deleting also forgets the objects. If 1 to 3 stayed listed, the engine's end would touch
        // them a second time.
        engine.DeleteOwnedObjects();
        EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
        // Left for the engine's destructor, which deletes whatever is still owned at the end of
        // the scope.
        GameEngine::AddOwnedObject(new Tracked(deleted, 4));
    }
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GameEngine::GetEngine(), nullptr);
}

TEST_F(EngineTest, TimedTextValuesComeFromThePreferenceChain)
{
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextMinSeconds(), 1.0f);
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextSecondsPerLetter(), 0.075f);
    // The minimum is stored in the parent set alone and the per-letter time in mpPrefs itself, so
    // the two reads cover both an inherited and a direct value.
    PropertySet& parent = NewSet("prefs_general.prop");
    ASSERT_TRUE(mpPrefs->AddParent(parent.GetHandle(), false));
    parent.SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextMinSeconds), 2.5f, true);
    mpPrefs->SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextSecondsPerLetter), 0.05f, true);
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextMinSeconds(), 2.5f);
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextSecondsPerLetter(), 0.05f);
    // A value of another type is no value.
    mpPrefs->SetKeyValue<int>(GetEnginePrefKey(ePrefTimedTextMinSeconds), 3, true);
    // The int in mpPrefs hides the parent's 2.5. The search does not go on to the parent, and the
    // result is the default of 1.0.
    EXPECT_FLOAT_EQ(GameEngine::GetTimedTextMinSeconds(), 1.0f);
}

// A length that is not a finite number of seconds, 0 or more, is no value:
// a timed text of NaN or negative length would never end.
TEST_F(EngineTest, TimedTextValuesThatAreNoLengthCountAsAbsent)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored;
        float minSeconds;
        float perLetter;
    };
    // Zero is a valid length and must not be mistaken for a missing value. The rejected numbers
    // give the separate default of each getter.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.075f},
        {inf, 1.0f, 0.075f},
        {-inf, 1.0f, 0.075f},
        {-0.5f, 1.0f, 0.075f},
        {0.0f, 0.0f, 0.0f},
        {2.5f, 2.5f, 2.5f},
    };
    for (const Case& c : cases) {
        mpPrefs->SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextMinSeconds), c.stored, true);
        mpPrefs->SetKeyValue<float>(GetEnginePrefKey(ePrefTimedTextSecondsPerLetter), c.stored, true);
        EXPECT_EQ(GameEngine::GetTimedTextMinSeconds(), c.minSeconds) << c.stored;
        EXPECT_EQ(GameEngine::GetTimedTextSecondsPerLetter(), c.perLetter) << c.stored;
    }
}

TEST_F(EngineTest, TheEngineObjectCarriesTheChoreFilterAndTheCommandText)
{
    EXPECT_EQ(GameEngine::GetPrefsHandle().GetObject(), mpPrefs);
    EXPECT_EQ(GameEngine::GetLoadedPrefs(), mpPrefs);
    GameEngine::SetChoreFilterIncludesNonskeleton(false);
    EXPECT_FALSE(GameEngine::GetChoreFilterIncludesNonskeleton());
    // Command text that is present but empty counts as no command line, the same as having no
    // engine.
    mpEngine->mpCommandText = "";
    EXPECT_FALSE(GameEngine::HasCommandLine());
    mpEngine->mpCommandText = "Run ";
    EXPECT_TRUE(GameEngine::HasCommandLine());
}

} // namespace
