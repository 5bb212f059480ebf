/*
 * Drives the script functions for the reset code, the user bits and the suspension of system
 * exits, and compares them with the engine's flag word and exit objects. Code and user bits share
 * one word, so the tests check that changing one part leaves the other alone. Each exit carries a
 * request mark and an enable count: a reset only sets the mark, and the count decides whether the
 * exit may happen.
 */
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "shell/GameEngine.h"
#include "shell/HardwareExit.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;
using HardwareExit = GameEngine::HardwareExit;

// The flag word and the exits are process-wide: each test starts from and
// leaves the state a fresh process has.
class HardwareExitFunctionsTest : public ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        ScriptFunctionTest::TearDown();
    }
    static void Reset()
    {
        GameEngine::SetResetCode(0, true);
        for (int bit = 0; bit < 8; ++bit)
            GameEngine::SetResetUserBit(bit, false);
        for (int kind = 0; kind < HardwareExit::eKindCount; ++kind) {
            HardwareExit* exit = HardwareExit::Get(HardwareExit::Kind(kind));
            exit->mbRequested = false;
            // An enable count of 1 is the resting state; each suspension takes one off and each
            // release puts it back.
            exit->mEnableCount = 1;
        }
    }
};

TEST_F(HardwareExitFunctionsTest, ResetSystemHardwareLeavesCodeTwoAndRequestsTheResetExit)
{
    // Starts from another code to show that it is replaced. Had 0x20 merely been added, the bits
    // would be 0x60, which also reads as "2", so the raw bits are checked as well.
    GameEngine::SetResetCode(0x40, true);
    EXPECT_EQ(Results("GetResetCode()"), Strings{"3"});
    EXPECT_EQ(Results("ResetSystemHardware()"), Strings{});
    // The code replaces the one before; the request waits for the main loop's poll.
    EXPECT_EQ(GameEngine::GetResetFlags() & GameEngine::kResetCodeMask, 0x20u);
    EXPECT_EQ(Results("GetResetCode()"), Strings{"2"});
    EXPECT_TRUE(HardwareExit::Get(HardwareExit::eReset)->IsRequested());
    EXPECT_FALSE(GameEngine::IsResettingHardware());
    // Starts after the reset exit: the other kinds must stay without a request.
    for (int kind = HardwareExit::ePower; kind < HardwareExit::eKindCount; ++kind)
        EXPECT_FALSE(HardwareExit::Get(HardwareExit::Kind(kind))->IsRequested()) << kind;
}

TEST_F(HardwareExitFunctionsTest, ResetCodeReadsTheCodeBits)
{
    struct Case {
        uint32_t bits;
        const char* code;
    };
    // 0x20 wins over 0x40, so 0x60 reads as 2. 0x10 has no effect on the result: alone it reads as
    // 1, like no bits at all, and 0x70 reads as 2.
    const Case cases[] = {{0x00, "1"}, {0x10, "1"}, {0x20, "2"}, {0x40, "3"}, {0x60, "2"}, {0x70, "2"}};
    for (const Case& c : cases) {
        GameEngine::SetResetCode(c.bits, true);
        EXPECT_EQ(Results("GetResetCode()"), Strings{c.code}) << c.bits;
    }
}

TEST_F(HardwareExitFunctionsTest, UserBitsZeroToSevenOnly)
{
    EXPECT_EQ(Results("SetResetUserBit(0, true)"), Strings{});
    // The number 1 counts as true, and the index 2.9 is truncated to bit 2, so bit 3 stays clear.
    ASSERT_TRUE(Start("SetResetUserBit(7, 1) SetResetUserBit(2.9, true)"));
    EXPECT_EQ(Results("GetResetUserBit(0), GetResetUserBit(7), GetResetUserBit(2), GetResetUserBit(3)"),
              (Strings{"true", "true", "true", "false"}));
    // Outside 0 to 7 nothing changes and nothing reads as set.
    const uint32_t before = GameEngine::GetResetFlags();
    ASSERT_TRUE(Start("SetResetUserBit(8, true) SetResetUserBit(-1, true)"));
    // Compares the whole word, so a stray write into the code bits would show up too.
    EXPECT_EQ(GameEngine::GetResetFlags(), before);
    EXPECT_EQ(Results("GetResetUserBit(8), GetResetUserBit(-1)"), (Strings{"false", "false"}));
    // The user bits sit above the code: a reset leaves them.
    ASSERT_TRUE(Start("ResetSystemHardware() SetResetUserBit(7, false)"));
    EXPECT_EQ(Results("GetResetUserBit(0), GetResetUserBit(7), GetResetCode()"), (Strings{"true", "false", "2"}));
}

TEST_F(HardwareExitFunctionsTest, SuspendingNestsOverEveryExit)
{
    EXPECT_EQ(Results("SuspendSystemExits(true)"), Strings{});
    ASSERT_TRUE(Start("SuspendSystemExits(true)"));
    // Two suspensions take the count from 1 to 0 and then to -1 for every kind.
    for (int kind = 0; kind < HardwareExit::eKindCount; ++kind)
        EXPECT_EQ(HardwareExit::Get(HardwareExit::Kind(kind))->mEnableCount, -1) << kind;
    // A reset requested meanwhile waits until every suspension is lifted.
    ASSERT_TRUE(Start("ResetSystemHardware() SuspendSystemExits(false)"));
    // One release brings the count only from -1 to 0, so the reset requested above is still held
    // back.
    EXPECT_FALSE(HardwareExit::Get(HardwareExit::eReset)->CanExit());
    EXPECT_EQ(Results("SuspendSystemExits(false)"), Strings{});
    // The second release restores 1, and the request made during the suspension is still there to
    // act on.
    EXPECT_TRUE(HardwareExit::Get(HardwareExit::eReset)->CanExit());
    for (int kind = 0; kind < HardwareExit::eKindCount; ++kind)
        EXPECT_EQ(HardwareExit::Get(HardwareExit::Kind(kind))->mEnableCount, 1) << kind;
}

} // namespace
} // namespace scriptfunctions_test
