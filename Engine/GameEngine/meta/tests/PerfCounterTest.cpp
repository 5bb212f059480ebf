/*
 * Tests how PerfCounter objects gather child calls, print them as a tree, join a process-wide list
 * and expose their children to reflection. AddChildCall adds time and a call to the parent's entry
 * for that child, and Print receives the parent's total from the caller. The printed text is read
 * back through ConsoleCapture, which has to exist before Print runs.
 */
#include <gtest/gtest.h>

#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/PerfCounter.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;

// The two calls of the loop add up to 0.5 + 0.25 = 0.75, which leaves 1.0 - 0.75 = 0.25 as the
// outer Other line. Inside the loop, 0.75 - 0.5 leaves 0.25 again. Rendering has no children and
// so gets no Other line. The times are exact binary fractions, so the text has no rounding noise.
TEST(PerfCounterTest, PrintsTreeWithIndentationAndOtherLines)
{
    ConsoleCapture cap;
    PerfCounter top("top");
    PerfCounter loop("GameEngine::Loop");
    PerfCounter render("Rendering");
    top.AddChildCall(&loop, 0.5f);
    top.AddChildCall(&loop, 0.25f);
    loop.AddChildCall(&render, 0.5f);
    top.Print(1.0f);
    EXPECT_EQ(cap.Text(), "    GameEngine::Loop : 0.75 (2)\n"
                          "        Rendering : 0.5 (1)\n"
                          "        Other: 0.25\n"
                          "    Other: 0.25\n");
    // The indentation is shared by all counters. If Print did not restore it, the next tree would
    // start shifted to the right.
    EXPECT_EQ(PerfCounter::GetIndentation(), 0);
    // Depth appears as spaces in the text, not as the level of the console line.
    for (const auto& line : cap.Lines())
        EXPECT_EQ(line.level, 0);
}

// Without children even a total of 5 prints nothing. In the second part 0.0001 - 0.00005 leaves
// about 0.00005, which is too little for an Other line.
TEST(PerfCounterTest, NoChildrenPrintsNothingAndTinyTotalsHaveNoOtherLine)
{
    ConsoleCapture cap;
    PerfCounter parent("parent");
    parent.Print(5.0f);
    EXPECT_EQ(cap.Text(), "");
    PerfCounter child("child");
    parent.AddChildCall(&child, 0.00005f);
    parent.Print(0.0001f);
    EXPECT_EQ(cap.Text(), "    child : 5e-05 (1)\n");
}

TEST(PerfCounterTest, CountersJoinAndLeaveTheProcessList)
{
    // Other counters may already live in the process, so the counts are compared with this reading
    // and not with zero.
    int before = PerfCounter::GetCounterCount();
    {
        PerfCounter a("a");
        PerfCounter b("b");
        EXPECT_EQ(PerfCounter::GetCounterCount(), before + 2);
        EXPECT_EQ(PerfCounter::Find("b"), &b);
        EXPECT_EQ(a.mCallCount, 0);
        EXPECT_EQ(a.mTime, 0.0f);
    }
    EXPECT_EQ(PerfCounter::GetCounterCount(), before);
    EXPECT_EQ(PerfCounter::Find("b"), nullptr);
    PerfCounter::EndFrame();
}

// The children are an engine Map: reflection finds its type by name and walks
// it through ContainerInterface, child counters in address order.
TEST(PerfCounterTest, ReflectionWalksTheChildren)
{
    // The search by name below needs the types to be registered first.
    RegisterEngineTypes<EngineLibrary::eMeta>();
    MetaClassDescription* mapType =
        MetaClassDescription::FindByTypeName(String("Map<PerfCounter*,PerfCounter::ChildCallInfo,less<PerfCounter*>>"));
    ASSERT_NE(mapType, nullptr);
    EXPECT_EQ(mapType, GetMetaClassDescription<PerfCounter::ChildMap>());

    // Elements of one array have known relative addresses, so children[0] sorts before
    // children[1]. The calls below add them in the opposite order, which tells address order from
    // insertion order.
    PerfCounter children[2] = {PerfCounter("first"), PerfCounter("second")};
    PerfCounter parent("parent");
    parent.AddChildCall(&children[1], 0.5f);
    parent.AddChildCall(&children[0], 0.25f);
    parent.AddChildCall(&children[0], 0.25f);
    ContainerInterface& walked = parent.mChildren;
    EXPECT_EQ(walked.GetContainerKeyClassDescription(), GetMetaClassDescription<PerfCounter*>());
    EXPECT_EQ(walked.GetContainerDataClassDescription(), GetMetaClassDescription<PerfCounter::ChildCallInfo>());
    ASSERT_EQ(walked.GetNumElements(), 2);
    for (int i = 0; i < 2; ++i) {
        // GetKey returns the address of the key, and the key is itself a pointer, hence the cast
        // to a pointer to a pointer.
        EXPECT_EQ(*static_cast<PerfCounter* const*>(walked.GetKey(i)), &children[i]);
        const auto* info = static_cast<const PerfCounter::ChildCallInfo*>(walked.GetElement(i));
        // The first child was called twice and the second once, so 2 - i gives 2 and then 1. Both
        // times are 0.5, as 0.25 + 0.25 for the first and 0.5 for the second.
        EXPECT_EQ(info->mCallCount, 2 - i);
        EXPECT_EQ(info->mTime, 0.5f);
    }
}
