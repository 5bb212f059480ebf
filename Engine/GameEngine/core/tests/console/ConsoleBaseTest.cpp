/*
 * Exercises the console from writing text to delivering lines. Text gathers until a line feed,
 * then goes out as one line with the current level and channel to each listener, and at level 0 to
 * the debug output as well. Most tests use ConsoleCapture, which supplies the console and records
 * both outputs. Output is accepted from the main thread only, and a registered listener belongs to
 * the console until it is removed. Listeners may remove themselves or write to the console while a
 * line is being delivered.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;
using velmora_test::ConsoleLine;

namespace {

// Counts deliveries in an int owned by the test, which must outlive the listener. Given a console,
// it also unregisters itself during its first call, which changes the listener list in the middle
// of a delivery.
class CountingListener : public FunctionBase {
public:
    explicit CountingListener(int* calls, ConsoleBase* removeFrom = nullptr) : mpCalls(calls), mpRemoveFrom(removeFrom)
    {
    }
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override
    {
        ++*mpCalls;
        if (mpRemoveFrom)
            mpRemoveFrom->RemoveListener(this);
    }

private:
    int* mpCalls;
    ConsoleBase* mpRemoveFrom;
};

// Writes a remark to the console about each line it receives whose text
// starts with mTrigger (every line when that is empty).
class EchoingListener : public FunctionBase {
public:
    EchoingListener(ConsoleBase* console, std::string trigger) : mpConsole(console), mTrigger(std::move(trigger)) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        // A copy is taken so the text does not depend on the delivered line while this listener
        // writes to the same console.
        const std::string text = static_cast<TextBuffer::Line*>(value)->mpText;
        if (text.compare(0, mTrigger.size(), mTrigger) != 0)
            return;
        // Level and channel are left changed on the console; the test's own prints pass theirs
        // with each call.
        mpConsole->mLevel = 4;
        mpConsole->mpChannel = "Echo";
        // This completes one line and leaves "partial" pending; the next write finishes it. Each
        // echoed line therefore produces two lines.
        mpConsole->Write(("seen " + text + "\npartial").c_str());
        mpConsole->Write(" tail\n");
    }

private:
    ConsoleBase* mpConsole;
    std::string mTrigger;
};

} // namespace

TEST(ConsoleBaseTest, LevelZeroReachesDebugOutputAndListenersHigherLevelsOnlyListeners)
{
    ConsoleCapture cap;
    ConsolePrintf(0, "Cache", "Loaded: %s\n", "a.prop");
    ConsolePrintf(1, "Render", "quiet %d\n", 7);
    EXPECT_EQ(cap.Lines(), (std::vector<ConsoleLine>{{0, "Cache", "Loaded: a.prop"}, {1, "Render", "quiet 7"}}));
    EXPECT_EQ(cap.DebugText(), "Loaded: a.prop\n");
}

TEST(ConsoleBaseTest, InsertionOperatorsBuildOneLine)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    console.mLevel = 2;
    console.mpChannel = "ScriptOutput";
    // The insertions only add to the pending text; the final line feed character is what delivers
    // it.
    console << "x=" << 5 << " f=" << 1.5f << " s=" << std::string("txt") << '\n';
    EXPECT_EQ(cap.Lines(), (std::vector<ConsoleLine>{{2, "ScriptOutput", "x=5 f=1.5 s=txt"}}));
}

TEST(ConsoleBaseTest, TextWithoutLineFeedIsHeldAndTwoLineFeedsGiveAnEmptyLine)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    console.mLevel = 1;
    // A null channel reaches the listeners as an empty string.
    console.mpChannel = nullptr;
    console.Write("pending");
    EXPECT_TRUE(cap.Lines().empty());
    console.Write("\n\n");
    EXPECT_EQ(cap.Lines(), (std::vector<ConsoleLine>{{1, "", "pending"}, {1, "", ""}}));
}

TEST(ConsoleBaseTest, DisabledConsoleIgnoresInsertionsButNotPrintf)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    console.mLevel = 1;
    // The flag is looked at by the insertion operators only, so Printf still gets through.
    console.mbEnabled = false;
    console << "dropped" << 12 << "\n";
    console.Printf("kept\n");
    console.mbEnabled = true;
    EXPECT_EQ(cap.Text(), "kept\n");
}

TEST(ConsoleBaseTest, PrintfKeepsAtMost1023CharactersAndACutLineKeepsItsEnd)
{
    ConsoleCapture cap;
    cap.Console().mLevel = 1;
    // Cut without its line end, the next line would be glued to it.
    cap.Console().Printf("%s\n", std::string(1500, 'a').c_str());
    cap.Console().Printf("next\n");
    // A text that had no line end gets none.
    cap.Console().Printf("%s", std::string(1500, 'b').c_str());
    cap.Console().Write("\n");
    auto lines = cap.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The line feed takes the last of the 1023 places, which leaves 1022 letters.
    EXPECT_EQ(lines[0].text, std::string(1022, 'a'));
    EXPECT_EQ(lines[1].text, "next");
    EXPECT_EQ(lines[2].text, std::string(1023, 'b'));
}

TEST(ConsoleBaseTest, LongLineKeepsFirst2027CharactersAndCompletes)
{
    ConsoleCapture cap;
    cap.Console().mLevel = 1;
    // There is no line feed yet, so everything beyond 2027 characters is dropped from the pending
    // line and does not start a second one. The line feed in the next write must still be able to
    // end it.
    cap.Console().Write(std::string(3000, 'q').c_str());
    cap.Console().Write("\nafter\n");
    auto lines = cap.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(2027, 'q'));
    EXPECT_EQ(lines[1].text, "after");
}

TEST(ConsoleBaseTest, DebugOutputOfALongLineIsCutAt1023Characters)
{
    ConsoleCapture cap;
    cap.Console().mLevel = 0;
    cap.Console().Write((std::string(1500, 'd') + "\n").c_str());
    // The line feed was character 1501 and falls to the cut, so the debug text ends without one.
    EXPECT_EQ(cap.DebugText(), std::string(1023, 'd'));
}

TEST(ConsoleBaseTest, OtherThreadsOutputIsDroppedWithOneDebugLine)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    console.mLevel = 1;
    std::thread worker([&] {
        console << "from worker\n"; // insertion: silently nothing
        ConsolePrintf(1, "Cache", "worker %d\n", 1);
    });
    // Joining first makes sure the worker is done before its traces are examined.
    worker.join();
    EXPECT_TRUE(cap.Lines().empty());
    // Only the ConsolePrintf call leaves this message, as the insertion returns silently.
    EXPECT_EQ(cap.DebugText(), "Console used outside of main thread!\n");
}

TEST(ConsoleBaseTest, FlushFromOtherThreadWarnsAndLeavesConsoleUsable)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    console.mLevel = 1;
    // The cast selects the standard stream operator and bypasses the console's own, so the text
    // gets as far as the flush, which gives the warning. None of "raw" may show up in the main
    // thread's next line.
    std::thread worker([&] { static_cast<std::ostream&>(console) << "raw\n"; });
    worker.join();
    console << "main\n";
    EXPECT_EQ(cap.Text(), "main\n");
    EXPECT_EQ(cap.DebugText(), "Console used outside of main thread!\n");
}

TEST(ConsoleBaseTest, RemoveListenerRemovesEveryEntry)
{
    ConsoleCapture cap;
    int calls = 0;
    auto* listener = new CountingListener(&calls);
    ConsoleBase& console = cap.Console();
    console.AddListener(listener);
    console.AddListener(listener);
    console.Write("one\n");
    EXPECT_EQ(calls, 2);
    // Both entries have to go: one left behind would be called after the delete below, and the
    // console would delete the listener a second time.
    console.RemoveListener(listener);
    console.Write("two\n");
    EXPECT_EQ(calls, 2);
    delete listener;
}

TEST(ConsoleBaseTest, ListenerRemovingItselfDuringDeliveryDoesNotStopLaterListeners)
{
    ConsoleCapture cap; // added first, so it is called before the remover
    ConsoleBase& console = cap.Console();
    int removerCalls = 0;
    int laterCalls = 0;
    auto* remover = new CountingListener(&removerCalls, &console);
    auto* later = new CountingListener(&laterCalls);
    console.AddListener(remover);
    console.AddListener(later);
    // One write delivers two lines. The remover sees only "a", while the listener after it must
    // get both.
    console.Write("a\nb\n");
    EXPECT_EQ(removerCalls, 1);
    EXPECT_EQ(laterCalls, 2);
    EXPECT_EQ(cap.Lines().size(), 2u);
    delete remover;
    console.RemoveListener(later);
    delete later;
}

TEST(ConsoleBaseTest, ConsoleDeletesListenersStillRegistered)
{
    // No ConsoleCapture is used here, so the test marks the main thread itself.
    Thread::RecordMainThread();
    // Static because a member of a local class cannot use the function's automatic variables.
    static int destroyed = 0;
    struct Dying : FunctionBase {
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        ~Dying() override { ++destroyed; }
    };
    {
        ConsoleBase console;
        console.AddListener(new Dying);
        console.AddListener(new Dying);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(ConsoleBaseTest, ConsolePrintfWithoutConsoleDoesNothing)
{
    // Holds only when no capture is alive, so this test must not create one.
    ASSERT_EQ(GetEngineConsole(), nullptr);
    ConsolePrintf(0, "Cache", "nobody hears %d\n", 1);
}

TEST(ConsoleBaseTest, NullTextIsIgnored)
{
    ConsoleCapture cap;
    // A typed pointer picks the text overload; a bare nullptr would not.
    const char* nothing = nullptr;
    cap.Console() << nothing << "ok\n";
    cap.Console().Write(nullptr);
    EXPECT_EQ(cap.Text(), "ok\n");
}

TEST(ConsoleBaseTest, StringInsertsItsTextAndSymbolNothing)
{
    ConsoleCapture cap;
    EXPECT_EQ(cap.Console().mName, String("Unnamed console"));
    cap.Console() << String("name") << "[" << Symbol("key") << "]\n";
    // Nothing stands between the brackets, because inserting a Symbol adds no text.
    EXPECT_EQ(cap.Text(), "name[]\n");
}

// Text a listener writes while a line is delivered becomes lines of its own
// after that line, with the level and channel it was written with; the line
// being delivered stays as it was. What listeners write while receiving those
// lines is dropped, so an echo of every line ends.
TEST(ConsoleBaseTest, ListenerOutputFollowsTheDeliveredLine)
{
    ConsoleCapture cap;
    ConsoleBase& console = cap.Console();
    auto* echo = new EchoingListener(&console, "");
    console.AddListener(echo);
    ConsolePrintf(1, "Cache", "first\n");
    ConsolePrintf(2, nullptr, "second\n");
    // Each of the two printed lines brings two echo lines. Those four reach the listener as well,
    // but what it writes in reply is dropped, so six lines remain.
    EXPECT_EQ(cap.Lines(), (std::vector<ConsoleLine>{{1, "Cache", "first"},
                                                     {4, "Echo", "seen first"},
                                                     {4, "Echo", "partial tail"},
                                                     {2, "", "second"},
                                                     {4, "Echo", "seen second"},
                                                     {4, "Echo", "partial tail"}}));
    // Removing hands ownership back to the test, which may then delete the listener.
    console.RemoveListener(echo);
    delete echo;
}
