/*
 * Drives invariant-check macros through two small helpers and compares the report text, the
 * early-return value and where the report goes. Captures hold the console and debug output, and a
 * scoped object selects report-and-return behaviour. It is created before the helpers run, because
 * the death test needs the opposite setting, which stops the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/console/Invariant.h"
#include "support/BrokenInvariants.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;
using velmora_test::ReleaseInvariantChecks;

namespace {

// The offset counts from this line to the check inside the function, so adding or removing a line
// between them breaks the expected report.
constexpr int kHalfCheckLine = __LINE__ + 3;
int Half(int value)
{
    CHECK_OR_RETURN(value % 2 == 0, -1);
    return value / 2;
}

constexpr int kStoreCheckLine = __LINE__ + 3;
void Store(int* out, int value)
{
    CHECK_OR_RETURN(out != nullptr);
    *out = value;
}

std::string Report(const char* condition, int line)
{
    return std::string("Broken invariant: ") + condition + " (InvariantTest.cpp:" + std::to_string(line) + ")";
}

TEST(InvariantTest, AHoldingInvariantSaysNothing)
{
    ConsoleCapture cap;
    int stored = 0;
    EXPECT_EQ(Half(8), 4);
    Store(&stored, 5);
    EXPECT_EQ(stored, 5);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(InvariantTest, ReleaseBuildsReportAndReturn)
{
    ReleaseInvariantChecks release;
    ConsoleCapture cap;
    EXPECT_EQ(Half(7), -1);
    Store(nullptr, 5);
    EXPECT_EQ(cap.Lines(), (std::vector<ConsoleLine>{{0, "", Report("value % 2 == 0", kHalfCheckLine)},
                                                     {0, "", Report("out != nullptr", kStoreCheckLine)}}));
}

TEST(InvariantTest, OffTheMainThreadTheReportGoesToTheDebugOutput)
{
    ReleaseInvariantChecks release;
    ConsoleCapture cap;
    int result = 0;
    // Joining at once finishes the write to result and the report before either is read.
    std::thread([&] { result = Half(3); }).join();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_EQ(cap.DebugText(), Report("value % 2 == 0", kHalfCheckLine) + "\n");
}

TEST(InvariantDeathTest, DebugBuildsStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test again in a child process, so this switch must come before
    // the death statement to take effect there too.
    const bool previous = SetStopOnBrokenInvariant(true);
    EXPECT_DEATH(Half(3), "Broken invariant: value % 2 == 0 \\(InvariantTest.cpp:[0-9]+\\)");
    SetStopOnBrokenInvariant(previous);
}

} // namespace
