/*
 * Drives the Steam achievement support through a fake Steam library that records the calls made to
 * it, and once without the fake. A test swaps the fake in, creates the support and calls Update
 * once per frame; callbacks queued on the fake reach the support at the next Update. The support
 * is initialized first and ready only after the statistics of this game have arrived with a good
 * result. The attempt to start is remembered across a shutdown, so each test has to shut down and
 * forget it before the next one begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Platform/steam/SteamApi.h"
#include "Platform/steam/SystemHUD.h"
#include "Platform/steam/testing/FakeSteamApi.h"
#include "services/steam/SteamAchieve.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;

namespace {

class SteamAchieveTest : public ::testing::Test {
protected:
    // The destructor's body runs before the members are destroyed, so the fake still exists during
    // the shutdown. Without forgetting the attempt, the next test's Create would not start the
    // support again.
    ~SteamAchieveTest() override
    {
        SteamAchieve::Shutdown();
        SteamAchieve::ForgetAttemptForTests();
    }

    // Matches the whole recorded text, arguments included.
    int Count(const std::string& call) const { return int(std::count(mFake.mCalls.begin(), mFake.mCalls.end(), call)); }

    // Starts support on the fake and delivers the statistics.
    void StartReady()
    {
        // The caller must have swapped the fake in before this.
        SteamAchieve::Create();
        SteamAchieve::Update();
        ASSERT_TRUE(SteamAchieve::IsInitialized());
        // Result 1 is success. The callback is queued after the first Update, so initialized and
        // ready are checked as two separate steps.
        mFake.QueueStatsCallback(SteamAchieve::UserStatsReceived_t::kCallbackId, mFake.mAppId, 1,
                                 sizeof(SteamAchieve::UserStatsReceived_t));
        SteamAchieve::Update();
        ASSERT_TRUE(SteamAchieve::IsReady());
    }

    ConsoleCapture mCapture;
    FakeSteamApi mFake;
};

} // namespace

TEST(SteamAchieveProduction, WithoutTheStorePlatformOneLineAndNothingElse)
{
    ConsoleCapture capture;
    // Before support is started nothing happens, every frame.
    SteamAchieve::Update();
    SteamAchieve::Update();
    EXPECT_TRUE(capture.Lines().empty());

    SteamAchieve::Create();
    // Several frames but one line expected: a failed start is not tried again or reported again.
    for (int frame = 0; frame < 3; ++frame)
        SteamAchieve::Update();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "Steam not running. ");
    EXPECT_FALSE(SteamAchieve::IsInitialized());
    EXPECT_FALSE(SteamAchieve::SetAchievement("ACH_WIN_ONE_GAME"));
    // A value no getter would give by chance, to show that a failed read leaves the caller's
    // variable alone.
    int32_t i = 7;
    float f = 7.0f;
    EXPECT_FALSE(SteamAchieve::SetStatInt("s", 1));
    EXPECT_FALSE(SteamAchieve::SetStatFloat("s", 1.0f));
    EXPECT_FALSE(SteamAchieve::GetStatInt("s", i));
    EXPECT_FALSE(SteamAchieve::GetStatFloat("s", f));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(SteamAchieve::ResetAllStats(true));
    EXPECT_FALSE(SteamAchieve::SetRichPresence("k", "v"));

    // Shut down and started again: the attempt is not made a second time.
    SteamAchieve::Shutdown();
    SteamAchieve::Create();
    SteamAchieve::Update();
    EXPECT_EQ(capture.Lines().size(), 1u);
    SteamAchieve::Shutdown();
    // This test has no fixture to clear the attempt for the tests that follow.
    SteamAchieve::ForgetAttemptForTests();

    EXPECT_FALSE(SystemHUD::Get().Activate());
    EXPECT_FALSE(SystemHUD::Get().CanActivate());
}

TEST_F(SteamAchieveTest, TheStatisticsCallbackMakesItReadyAndReadsTheTable)
{
    ScopedSwap<SteamApi> swap(&mFake);
    mFake.mAchievements["ACH_WIN_ONE_GAME"] = true;
    SteamAchieve::Create();
    SteamAchieve::Update();
    EXPECT_TRUE(mCapture.Lines().empty());
    EXPECT_EQ(Count("RequestCurrentStats"), 1);
    EXPECT_EQ(mFake.mRegistered.size(), 3u);
    for (int32_t id : {1101, 1102, 1103})
        EXPECT_EQ(mFake.Registered(id).size(), 1u) << id;
    // The sizes are written as plain numbers because the Steam library fixes the layout of these
    // structures; a changed field or padding shows up here.
    EXPECT_EQ(mFake.Registered(1101)[0]->GetCallbackSizeBytes(), 24);
    EXPECT_EQ(mFake.Registered(1102)[0]->GetCallbackSizeBytes(), 16);
    EXPECT_EQ(mFake.Registered(1103)[0]->GetCallbackSizeBytes(), 152);

    // Before the statistics arrive: nothing is set or stored.
    EXPECT_FALSE(SteamAchieve::SetAchievement("ACH_WIN_ONE_GAME"));
    EXPECT_FALSE(SteamAchieve::IsStorePending());
    // Another game's statistics, or a failed result, change nothing.
    mFake.QueueStatsCallback(1101, mFake.mAppId + 1, 1, 24);
    mFake.QueueStatsCallback(1101, mFake.mAppId, 2, 24);
    SteamAchieve::Update();
    EXPECT_FALSE(SteamAchieve::IsReady());

    mFake.QueueStatsCallback(1101, mFake.mAppId, 1, 24);
    SteamAchieve::Update();
    EXPECT_TRUE(SteamAchieve::IsReady());
    EXPECT_TRUE(SteamAchieve::IsAchieved("ACH_WIN_ONE_GAME"));
    // Still one read after IsAchieved, so the answer came from the table filled when the
    // statistics arrived, not from asking the library again.
    EXPECT_EQ(Count("GetAchievement ACH_WIN_ONE_GAME"), 1);
}

TEST_F(SteamAchieveTest, ARevertedStoreReadsTheAchievementsAgain)
{
    ScopedSwap<SteamApi> swap(&mFake);
    StartReady();
    EXPECT_EQ(Count("GetAchievement ACH_WIN_ONE_GAME"), 1);
    // Result 2 leaves the table as it is, while result 8 has it read again: the count goes 1, 1,
    // 2, the first read being the one in StartReady.
    mFake.QueueStatsCallback(1102, mFake.mAppId, 2, 16);
    SteamAchieve::Update();
    EXPECT_EQ(Count("GetAchievement ACH_WIN_ONE_GAME"), 1);
    mFake.QueueStatsCallback(1102, mFake.mAppId, 8, 16);
    SteamAchieve::Update();
    EXPECT_EQ(Count("GetAchievement ACH_WIN_ONE_GAME"), 2);
}

TEST_F(SteamAchieveTest, AFailedStoreIsRetriedEachFrame)
{
    ScopedSwap<SteamApi> swap(&mFake);
    StartReady();
    // The first two stores fail and the third succeeds. Setting the achievement only marks a store
    // as pending; each Update then makes one try, so three updates give three StoreStats calls and
    // the fourth adds none.
    mFake.mStoreFailures = 2;
    EXPECT_TRUE(SteamAchieve::SetAchievement("ACH_WIN_ONE_GAME"));
    EXPECT_TRUE(SteamAchieve::IsStorePending());
    SteamAchieve::Update();
    SteamAchieve::Update();
    EXPECT_TRUE(SteamAchieve::IsStorePending());
    SteamAchieve::Update();
    EXPECT_FALSE(SteamAchieve::IsStorePending());
    EXPECT_EQ(Count("StoreStats"), 3);
    SteamAchieve::Update();
    EXPECT_EQ(Count("StoreStats"), 3);
    // A statistic alone stores nothing.
    EXPECT_TRUE(SteamAchieve::SetStatInt("wins", 3));
    SteamAchieve::Update();
    EXPECT_EQ(Count("StoreStats"), 3);
    int32_t wins = 0;
    EXPECT_TRUE(SteamAchieve::GetStatInt("wins", wins));
    EXPECT_EQ(wins, 3);
}

TEST_F(SteamAchieveTest, RichPresenceIsCutToItsBuffers)
{
    ScopedSwap<SteamApi> swap(&mFake);
    StartReady();
    // 100 characters become 63 and 300 become 255, which leaves room for a terminating zero in
    // buffers of 64 and 256. Cutting does not count as a failure.
    EXPECT_TRUE(SteamAchieve::SetRichPresence(std::string(100, 'k').c_str(), std::string(300, 'v').c_str()));
    ASSERT_EQ(mFake.mRichPresence.size(), 1u);
    EXPECT_EQ(mFake.mRichPresence[0].first, std::string(63, 'k'));
    EXPECT_EQ(mFake.mRichPresence[0].second, std::string(255, 'v'));
}

TEST_F(SteamAchieveTest, ShutdownUnregistersAndUnloads)
{
    ScopedSwap<SteamApi> swap(&mFake);
    StartReady();
    SteamAchieve::Shutdown();
    EXPECT_TRUE(mFake.mRegistered.empty());
    // Callbacks are unregistered last id first.
    const std::vector<int32_t> reversed = {1103, 1102, 1101};
    EXPECT_EQ(mFake.mUnregisteredIds, reversed);
    EXPECT_EQ(Count("Unload"), 1);
    EXPECT_FALSE(SteamAchieve::IsInitialized());
    EXPECT_FALSE(SteamAchieve::SetAchievement("ACH_WIN_ONE_GAME"));
}

TEST_F(SteamAchieveTest, ALibraryThatDoesNotInitializeIsUnloaded)
{
    ScopedSwap<SteamApi> swap(&mFake);
    // The library is there but refuses to start, so it has to be unloaded again; the console line
    // is the same as when Steam is absent.
    mFake.mbInits = false;
    SteamAchieve::Create();
    SteamAchieve::Update();
    EXPECT_EQ(Count("Unload"), 1);
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "Steam not running. ");
}
