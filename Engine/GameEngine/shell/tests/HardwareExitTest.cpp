/*
 * Drives the hardware exits, which hold a request until it may be acted on, and counts restarts on
 * a fake platform. A request is carried out by Update, called directly or through
 * PollHardwareExits, when the enable count allows it or the update is forced. The exits are shared
 * by the whole process, so the fixture sets their fields directly around each test.
 */
#include "shell/HardwareExit.h"
#include "ShellTestSupport.h"

using shell_test::FakePlatform;

namespace {

using Exit = GameEngine::HardwareExit;

// The exits are process-wide: each test starts them idle and leaves them so.
class HardwareExitTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // An enable count of 1 is the armed state. Enable(false) takes one away and Enable(true) adds
    // one, so leftover counts would shift the results of the next test.
    static void ResetAll()
    {
        for (int kind = 0; kind < Exit::eKindCount; ++kind) {
            Exit* exit = Exit::Get(static_cast<Exit::Kind>(kind));
            exit->mEnableCount = 1;
            exit->mbPending = exit->mbRequested = exit->mbRunning = false;
        }
    }

    FakePlatform mPlatform;
    Exit* mpReset = Exit::GetInstance();
    Exit* mpPower = Exit::Get(Exit::ePower);
};

TEST_F(HardwareExitTest, ASuspendedResetWaitsUntilEverySuspensionIsUndone)
{
    // Two suspensions take the count from 1 to -1. The first Enable(true) brings it to 0, still
    // not allowed, and the second to 1, where the waiting request acts.
    mpReset->Enable(false);
    mpReset->Enable(false);
    mpReset->Request();
    // Polling while suspended must not use up the request.
    for (int i = 0; i < 3; ++i)
        GameEngine::PollHardwareExits(false);
    EXPECT_EQ(mPlatform.mRestarts, 0);
    mpReset->Enable(true);
    GameEngine::PollHardwareExits(false);
    EXPECT_EQ(mPlatform.mRestarts, 0);
    EXPECT_FALSE(mpReset->IsAllowed());

    mpReset->Enable(true);
    GameEngine::PollHardwareExits(false);
    EXPECT_EQ(mPlatform.mRestarts, 1);
    // The action clears the request; the pending mark stays.
    EXPECT_FALSE(mpReset->IsRequested());
    EXPECT_TRUE(mpReset->IsPending());
    GameEngine::PollHardwareExits(false);
    EXPECT_EQ(mPlatform.mRestarts, 1);
}

TEST_F(HardwareExitTest, AForcedUpdateIgnoresTheEnableCount)
{
    mpReset->Enable(false);
    mpReset->Request();
    EXPECT_FALSE(mpReset->CanExit());
    EXPECT_FALSE(mpReset->Update(false));
    EXPECT_TRUE(mpReset->Update(true));
    EXPECT_EQ(mPlatform.mRestarts, 1);
}

TEST_F(HardwareExitTest, NothingHappensWithoutARequestOrWhileRunning)
{
    EXPECT_FALSE(mpReset->Update(true));
    mpReset->Request();
    // The running mark stops even a forced update, so an exit cannot be entered again from within
    // itself.
    mpReset->mbRunning = true;
    EXPECT_FALSE(mpReset->Update(true));
    EXPECT_EQ(mPlatform.mRestarts, 0);
}

TEST_F(HardwareExitTest, ThePowerExitIsPolledOnlyWhenTheResetExitDidNotAct)
{
    mpPower->Request();
    mpReset->Request();
    GameEngine::PollHardwareExits(false);
    EXPECT_EQ(mPlatform.mRestarts, 1);
    // The pending mark is set when an exit acts, so its absence shows that the poll stopped after
    // the reset exit.
    EXPECT_FALSE(mpPower->IsPending());
    // With nothing for the reset exit to do, the power exit acts, and since
    // it never clears its request it acts on every poll.
    EXPECT_TRUE(mpPower->Update(false));
    EXPECT_TRUE(mpPower->IsRequested());
    GameEngine::PollHardwareExits(false);
    EXPECT_TRUE(mpPower->IsPending());
    EXPECT_EQ(mPlatform.mRestarts, 1);
}

TEST_F(HardwareExitTest, EveryKindStartsArmedAndOnlyTheResetHasAnAction)
{
    for (int kind = 0; kind < Exit::eKindCount; ++kind) {
        Exit* exit = Exit::Get(static_cast<Exit::Kind>(kind));
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->IsEnabled());
        EXPECT_FALSE(exit->IsRequested());
        exit->Request();
        EXPECT_TRUE(exit->Update(false));
    }
    // Each kind's update reports true, but just one restart is counted over the whole loop.
    EXPECT_EQ(mPlatform.mRestarts, 1);
    // The count itself is not a kind, and asking for it gives null.
    EXPECT_EQ(Exit::Get(Exit::eKindCount), nullptr);
}

// Stands outside the fixture, whose FakePlatform member would provide a platform, and uses its own
// exit object instead of the shared one.
TEST(HardwareExitResetTest, WithoutAPlatformTheResetOnlyClearsItsRequest)
{
    ASSERT_EQ(Platform::GetInstance(), nullptr);
    GameEngine::HardwareExitReset reset;
    reset.Request();
    EXPECT_TRUE(reset.Update(false));
    EXPECT_FALSE(reset.IsRequested());
}

} // namespace
