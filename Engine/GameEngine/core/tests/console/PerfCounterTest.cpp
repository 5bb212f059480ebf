/*
 * Builds call trees by hand with fixed times, so the printed text can be compared exactly. Child
 * times accumulate on the counter that receives them, and printing subtracts them from the
 * parent's total to get the remainder line.
 */
#include <gtest/gtest.h>

#include "core/console/PerfCounter.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;

TEST(PerfCounterTest, PrintsTreeWithIndentationAndOtherLines)
{
    ConsoleCapture cap;
    PerfCounter top("top");
    PerfCounter loop("GameEngine::Loop");
    PerfCounter render("Rendering");
    top.AddChildCall(&loop, 0.5f);
    top.AddChildCall(&loop, 0.25f);
    loop.AddChildCall(&render, 0.5f);
    // Loop gets 0.5 + 0.25 = 0.75 over two calls. Rendering takes 0.5 of that, leaving 0.25, and
    // the total of 1.0 leaves another 0.25 at the top level.
    top.Print(1.0f);
    EXPECT_EQ(cap.Text(), "    GameEngine::Loop : 0.75 (2)\n"
                          "        Rendering : 0.5 (1)\n"
                          "        Other: 0.25\n"
                          "    Other: 0.25\n");
    EXPECT_EQ(PerfCounter::GetIndentation(), 0);
    for (const auto& line : cap.Lines())
        EXPECT_EQ(line.level, 0);
}

TEST(PerfCounterTest, NoChildrenPrintsNothingAndTinyTotalsHaveNoOtherLine)
{
    ConsoleCapture cap;
    PerfCounter parent("parent");
    parent.Print(5.0f);
    EXPECT_EQ(cap.Text(), "");
    PerfCounter child("child");
    parent.AddChildCall(&child, 0.00005f);
    // The remainder of 0.00005 is too small to earn its own line.
    parent.Print(0.0001f);
    EXPECT_EQ(cap.Text(), "    child : 5e-05 (1)\n");
}

TEST(PerfCounterTest, CountersJoinAndLeaveTheProcessList)
{
    // Only the difference is checked, since other counters may already be registered.
    int before = PerfCounter::GetCounterCount();
    {
        PerfCounter a("a");
        PerfCounter b("b");
        EXPECT_EQ(PerfCounter::GetCounterCount(), before + 2);
        EXPECT_EQ(a.mCallCount, 0);
        EXPECT_EQ(a.mTime, 0.0f);
    }
    EXPECT_EQ(PerfCounter::GetCounterCount(), before);
    PerfCounter::EndFrame();
}
