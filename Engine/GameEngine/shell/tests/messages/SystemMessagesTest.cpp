/*
 * Tests the queue of deferred calls and the on-screen system messages with their one-place queue.
 * Callbacks append to a shared log, which shows both their order and how often they ran. The
 * message tests use stub subclasses that draw nothing and count displacements, so the base
 * classes' own handling of texts, ids and the queue is what gets checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/messages/PendingSystemMessages.h"
#include "shell/messages/SystemMessageBase.h"
#include "shell/messages/SystemMessageCollectionBase.h"
#include "support/ConsoleCapture.h"

namespace {

std::vector<std::string> sLog;
// Lets the plain function First reach the queue under test; it has to be set before Process runs.
PendingSystemMessages* spPending = nullptr;

void First()
{
    sLog.push_back("first");
    // Adds to the queue while it is being processed; the same pass must still run this call, after
    // Second.
    spPending->Add([] { sLog.push_back("added while processing"); });
}

void Second()
{
    sLog.push_back("second");
}

TEST(PendingSystemMessagesTest, CallsRunOnceInOrderIncludingThoseAddedWhileRunning)
{
    sLog.clear();
    PendingSystemMessages pending;
    spPending = &pending;
    pending.Process();
    EXPECT_TRUE(sLog.empty());
    const int first = pending.Add(&First);
    const int second = pending.Add(&Second);
    EXPECT_EQ(second, first + 1);
    pending.Process();
    EXPECT_EQ(sLog, (std::vector<std::string>{"first", "second", "added while processing"}));
    EXPECT_EQ(pending.GetCount(), 0);
    // A second pass must not run anything again. The call added by First took id second + 1, so
    // the next Add gives second + 2.
    pending.Process();
    EXPECT_EQ(sLog.size(), 3u);
    // Ids keep counting.
    EXPECT_EQ(pending.Add(&Second), second + 2);
    // The queue is a local of this test, so the global pointer must not outlive it.
    spPending = nullptr;
}

class TestMessage : public SystemMessageBase {
public:
    using SystemMessageBase::SystemMessageBase;
    void Show() override {}
    void Hide() override {}
    void Update() override {}
    void OnDisplaced() override { ++mDisplaced; }
    bool IsDone() override { return false; }
    int mDisplaced = 0;
};

class TestCollection : public SystemMessageCollectionBase {
public:
    void Initialize() override {}
    void Shutdown() override {}
    void Update() override {}
    void Show(int) override {}
    SystemMessageBase* CreateMessage() override { return new TestMessage(); }
    void Hide(int) override {}
    bool IsShowing() override { return false; }

    // The cast holds because CreateMessage makes nothing but TestMessage objects.
    TestMessage* Get(int id) { return static_cast<TestMessage*>(GetOrCreate(id)); }
};

TEST(SystemMessageTest, DefaultsAndTheOwnedMainText)
{
    TestMessage message;
    EXPECT_EQ(message.mId, -1);
    EXPECT_EQ(message.mValue, 1);
    EXPECT_EQ(message.mSeconds, 5.0f);
    EXPECT_TRUE(message.mbFlag);
    EXPECT_EQ(message.GetMainText(), nullptr);

    std::string text = "Disc removed";
    message.SetMainText(text.c_str());
    // Changing the caller's buffer shows that the main text was copied.
    text[0] = 'X';
    EXPECT_STREQ(message.GetMainText(), "Disc removed");
    message.SetMainText("Controller unplugged");
    EXPECT_STREQ(message.GetMainText(), "Controller unplugged");
    static const char kOther[] = "press a key";
    message.SetText(3, kOther);
    // This compares addresses: SetText keeps the pointer it was given, so the text must outlive
    // the message.
    EXPECT_EQ(message.GetText(3), kOther);
    EXPECT_TRUE(message.HasText(3));
    EXPECT_FALSE(message.HasText(4));
    message.FreeMainText();
    EXPECT_FALSE(message.HasText(SystemMessageBase::kMainTextKey));

    TestMessage custom(7, 2, 1.5f, false);
    EXPECT_EQ(custom.mId, 7);
    EXPECT_EQ(custom.mValue, 2);
}

TEST(SystemMessageTest, TheQueueKeepsOneMessageAndANewOneDisplacesIt)
{
    TestCollection collection;
    EXPECT_EQ(collection.Front(), -1);
    TestMessage* a = collection.Get(10);
    TestMessage* b = collection.Get(20);
    EXPECT_EQ(collection.Get(10), a);
    EXPECT_EQ(a->mId, 10);

    EXPECT_EQ(collection.Push(10), 0);
    // Pushing the id that is already in front does not count as displacing it.
    EXPECT_EQ(collection.Push(10), 0);
    EXPECT_EQ(a->mDisplaced, 0);
    EXPECT_EQ(collection.Push(20), 0);
    EXPECT_EQ(a->mDisplaced, 1);
    EXPECT_EQ(collection.Front(), 20);
    EXPECT_EQ(collection.GetQueueCount(), 1);
    // Removal empties the queue without calling OnDisplaced, so b still counts 0 below.
    collection.Remove(20);
    EXPECT_EQ(collection.Front(), -1);
    EXPECT_EQ(b->mDisplaced, 0);

    a->SetMainText("one");
    b->SetMainText("two");
    // Neither message is queued any more, yet the collection still reaches them to free their
    // texts.
    collection.FreeMainTexts();
    EXPECT_EQ(a->GetMainText(), nullptr);
    EXPECT_FALSE(SystemMessageCollectionBase::HasCurrent());
}

} // namespace
