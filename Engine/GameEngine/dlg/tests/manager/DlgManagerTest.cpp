/*
 * Tests the switch that turns the dialog system on, the manager's life cycle, and how the manager
 * steps, stops and reports its runs. The switch's answer is remembered across the whole process,
 * so the first fixture forgets it around each test and writes a version file where one is wanted.
 * The second fixture turns the system on, creates the manager and swaps in a test node kind, whose
 * nodes act as Behaviour() tells them by name and record what they do in Log(). Many calls go
 * through DlgSeam to show that it reaches the same manager.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/tests/runtime/DlgTestKind.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/seams/DlgSeam.h"

namespace {

using dlg_test::Behaviour;
using dlg_test::Id;
using dlg_test::Log;

// A mounted game-data folder and a cache; the switch is forgotten before
// and after each test, and no manager outlives it.
class DlgManagerTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        // The remembered answer, the behaviours and the log are shared by the whole process, so
        // anything an earlier test left would change this one.
        DlgForgetSystem20Enabled();
        Behaviour().clear();
        Log().clear();
    }
    void TearDown() override
    {
        // The manager goes first, while the mounted folder and the cache that its dialogs came
        // from still exist.
        DlgManager::Shutdown();
        DlgForgetSystem20Enabled();
        MountedCacheTest::TearDown();
    }

    // Stores the version as an integer under the one key the switch reads. The answer changes only
    // if the switch has not been read yet or has been forgotten since.
    void WriteSwitch(int version)
    {
        PropertySet info;
        info.SetKeyValue(Symbol("Dialog System Version"), version, true);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("dialog_system_info.prop"), &info,
                                                GetMetaClassDescription<PropertySet>()));
    }

    // The dialog system's lines, with their channel.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        // Cache messages depend on what happens to be loaded, so they are left out of the exact
        // comparisons.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.channel != "Cache")
                texts.push_back(line.channel + ": " + line.text);
        return texts;
    }

    EngineInstallWithTypes<EngineLibrary::eDlg> mEngine;
};

TEST_F(DlgManagerTest, WithoutTheSwitchFileNoManagerEverExists)
{
    // Initialize asks the switch itself and creates nothing while the system is off, so callers
    // need not check first.
    DlgSeam::Get().DlgManagerInitialize();
    EXPECT_FALSE(DlgSeam::Get().DlgIsSystem20Enabled());
    EXPECT_EQ(DlgManager::Get(), nullptr);
    EXPECT_EQ(DlgGetSystemState(), eDlgSystemOff);
}

TEST_F(DlgManagerTest, TheSwitchFileTurnsTheSystemOnAndASecondInitializeKeepsTheManager)
{
    WriteSwitch(2);
    EXPECT_TRUE(GetNodeRegistry().GetSize() == 0);
    DlgSeam::Get().DlgManagerInitialize();
    DlgManager* first = DlgManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsInitialized());
    EXPECT_EQ(first->GetModeBits(), 3);
    // Initialize fills the node registry, which was empty above, and Shutdown empties it and the
    // child registry again. A registration that survived would still be there at the next start.
    EXPECT_EQ(GetNodeRegistry().GetSize(), 17);
    DlgSeam::Get().DlgManagerInitialize();
    EXPECT_EQ(DlgManager::Get(), first);
    DlgSeam::Get().DlgManagerShutdown();
    EXPECT_EQ(DlgManager::Get(), nullptr);
    EXPECT_EQ(GetNodeRegistry().GetSize(), 0);
    EXPECT_EQ(GetChildRegistry().GetSize(), 0);
}

TEST_F(DlgManagerTest, AnotherVersionLeavesItOffUntilThePreferenceTurnsItOnForGood)
{
    WriteSwitch(1);
    EXPECT_FALSE(DlgIsSystem20Enabled());
    EXPECT_EQ(DlgGetSystemState(), 1);
    // Turning the system off while it is already off says nothing. Later the first enable prints
    // its message, the repeated enable is silent, and the attempt to disable is refused with the
    // second message, which makes exactly two lines.
    DlgEnable20System(false);
    EXPECT_TRUE(Texts().empty());
    DlgSeam::Get().DlgEnable20System(true);
    EXPECT_TRUE(DlgIsSystem20Enabled());
    DlgEnable20System(true);
    DlgEnable20System(false);
    EXPECT_TRUE(DlgIsSystem20Enabled());
    EXPECT_THAT(Texts(), testing::ElementsAre("Dlg System: Dialog 2.0 Enabled",
                                              "Dlg System: Can't disable Dialog 2.0 once enabled"));
    DlgManager::Initialize();
    EXPECT_NE(DlgManager::Get(), nullptr);
}

// The file is read at the first question after start-up and never again
// until the next: whatever it says later, or however often the question
// comes, the answer stays. Only version 2 turns the system on.
TEST_F(DlgManagerTest, TheSwitchFileIsReadOnceAndOnlyVersionTwoTurnsTheSystemOn)
{
    struct Case {
        const char* name;
        int version; // kAbsent: no file (the first case, before any is written)
        bool on;
        // The expected state is the version itself when it is zero or more, and 1 for a negative
        // version or a missing file. State 3 therefore still means off, since only 2 turns the
        // system on.
        int state;
    };
    constexpr int kAbsent = -1000;
    const Case cases[] = {
        {"absent", kAbsent, false, 1},
        {"-1, the undetermined marker", -1, false, 1},
        {"another negative", -7, false, 1},
        {"0", 0, false, 0},
        {"1", 1, false, 1},
        {"2", 2, true, 2},
        {"3", 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the flush and the deletion, the property set of the previous case could be
        // served from memory and the newly written file would not count.
        mpCache->FlushCache();
        HandleObjectInfo::DeleteUnreferenced();
        if (c.version != kAbsent)
            WriteSwitch(c.version);
        DlgForgetSystem20Enabled();
        EXPECT_EQ(DlgIsSystem20Enabled(), c.on);
        EXPECT_EQ(DlgGetSystemState(), c.state);
        // The file now says the opposite, and the cache has forgotten it.
        mpCache->FlushCache();
        HandleObjectInfo::DeleteUnreferenced();
        // The file now holds 1 where the system is on and 2 where it is off, so a second read
        // would flip the answer in each of the cases.
        WriteSwitch(c.on ? 1 : 2);
        for (int question = 0; question < 3; ++question)
            EXPECT_EQ(DlgIsSystem20Enabled(), c.on);
        EXPECT_EQ(DlgGetSystemState(), c.state);
        DlgManager::Initialize();
        EXPECT_EQ(DlgManager::Get() != nullptr, c.on);
        DlgManager::Shutdown();
    }
}

TEST_F(DlgManagerTest, ThePreferenceBeforeTheFileIsReadTurnsItOnWithoutReadingIt)
{
    WriteSwitch(1);
    // A version of 1 alone would leave the system off, so the answer below can only come from the
    // preference.
    DlgEnable20System(true);
    EXPECT_TRUE(DlgIsSystem20Enabled());
}

TEST_F(DlgManagerTest, KeywordsNameNodeTypesInAnyCase)
{
    // The whole keyword has to match apart from case. An unknown word, an empty string and "cancel
    // choices" with two spaces all give 19, so spacing is not normalized.
    const std::pair<const char*, int> cases[] = {
        {"choices", 1},   {"CONDITIONAL", 2}, {"Chore", 3},   {"exchange", 4}, {"exit", 5},
        {"idle", 6},      {"jump", 7},        {"logic", 8},   {"script", 9},   {"sequence", 10},
        {"start", 11},    {"text", 12},       {"wait", 13},   {"notes", 14},   {"Cancel Choices", 15},
        {"parallel", 16}, {"MARKER", 17},     {"folder", 19}, {"", 19},        {"cancel  choices", 19},
    };
    for (const auto& [keyword, type] : cases)
        EXPECT_EQ(DlgGetNodeTypeFromName(String(keyword)), type) << keyword;
}

// The manager running the test kind's chain A -> B -> C -> D.
class DlgManagerRunTest : public DlgManagerTest {
protected:
    void SetUp() override
    {
        DlgManagerTest::SetUp();
        // The system must be on before Initialize, which would otherwise create no manager.
        // Enabling it here also prints a line, so the capture is cleared at the end of the set-up.
        DlgEnable20System(true);
        DlgManager::Initialize();
        ASSERT_NE(DlgManager::Get(), nullptr);
        dlg_test::Runner() = DlgManager::Get();
        mHandle = dlg_test::BuildTestChain(mDlg, "run.dlog");
        mCapture.Clear();
    }
    void TearDown() override
    {
        DlgManager::Shutdown();
        // Reset only after Shutdown, so that test nodes can still reach the manager while it ends
        // its runs; left set, it would point at a deleted manager.
        dlg_test::Runner() = nullptr;
        DlgManagerTest::TearDown();
    }

    // Each call makes a new context, and the context takes a run id as it is constructed, even if
    // it is never run.
    Ptr<DlgContext> NewRun(int mode = DlgContext::eLiveRun)
    {
        return Ptr<DlgContext>(new DlgContext(mHandle, mode, nullptr, Ptr<PropertySet>()));
    }

    Dlg mDlg;
    Handle<Dlg> mHandle;
    dlg_test::TestNodeFactory mFactory;
    // Declared after mFactory because members are destroyed in reverse order: the swap is undone
    // while the factory still exists.
    ScopedSwap<DlgNodeInstanceFactory> mUseTestKind{&mFactory};
};

TEST_F(DlgManagerRunTest, AStopAskedForDuringTheStepWaitsForItsEndWithItsFlags)
{
    DlgManager& manager = *DlgManager::Get();
    Behaviour()["A"] = "hold";
    // Node C asks for run 1 to be stopped while the manager is in the middle of its step. That is
    // why the first run's id is asserted to be 1 below.
    Behaviour()["C"] = "kill:1";
    const int stopped = manager.RunDlg(NewRun(), Id("A"), false);
    const int stopper = manager.RunDlg(NewRun(), Id("C"), false);
    ASSERT_EQ(stopped, 1);
    std::vector<int> ended;
    manager.FindInstance(stopped)->AddEndCallback([&](int id) { ended.push_back(id); });
    manager.Update();
    // "stop A" comes after "kill queued": the request is only noted during the step and carried
    // out at its end, which leaves the queue empty and the asking run alive.
    EXPECT_THAT(Log(), testing::ElementsAre("begin A", "begin C", "kill queued", "stop A"));
    EXPECT_THAT(ended, testing::ElementsAre(stopped));
    EXPECT_EQ(manager.FindInstance(stopped), nullptr);
    EXPECT_NE(manager.FindInstance(stopper), nullptr);
    EXPECT_EQ(manager.GetStopQueue().GetSize(), 0);

    // Outside the step a stop happens at once.
    manager.StopInstance(stopper, false, false);
    EXPECT_EQ(manager.GetStopQueue().GetSize(), 0);
    manager.Update();
    EXPECT_EQ(manager.GetRunningCount(), 0);
}

// At a live run's end its choices go first: the dialog-end callbacks find
// none on offer.
TEST_F(DlgManagerRunTest, TheEndCallbacksOfADialogFindItsChoicesCleared)
{
    DlgManager& manager = *DlgManager::Get();
    struct SeesChoices : FunctionBase {
        // Holding the context by Ptr keeps its state properties readable after the manager has
        // dropped the instance.
        SeesChoices(Ptr<DlgContext> run, std::vector<bool>* seen) : mRun(std::move(run)), mpSeen(seen) {}
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        void Call(void*, MetaClassDescription*) override
        {
            PropertySet* state = mRun->GetRuntimeStateProps();
            mpSeen->push_back(state && (state->ExistKey(DlgChoiceRegister::kActive, false) ||
                                        state->ExistKey(DlgChoiceRegister::kPending, false)));
        }
        Ptr<DlgContext> mRun;
        std::vector<bool>* mpSeen;
    };
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "finished");
        // With "hold" the run waits at A until StopInstance ends it; with an empty behaviour a
        // single Update carries it through the chain to its natural end.
        Behaviour()["A"] = stopped ? "hold" : "";
        Ptr<DlgContext> run = NewRun();
        const int id = manager.RunDlg(run, Id("A"), false);
        ASSERT_NE(id, UID::InvalidID());
        // Asking for a choice set creates its key in the run's state, so there is something to
        // clear when the run ends.
        DlgChoiceRegister::GetInstanceChoiceSet(manager.FindInstance(id).get(), DlgChoiceRegister::kActive);
        DlgChoiceRegister::GetInstanceChoiceSet(manager.FindInstance(id).get(), DlgChoiceRegister::kPending);
        ASSERT_TRUE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kActive, false));
        std::vector<bool> seen;
        DlgManager::GetDialogEndCallbacks().Add(new SeesChoices(run, &seen));
        if (stopped)
            manager.StopInstance(id, true, false);
        else
            manager.Update();
        EXPECT_EQ(manager.FindInstance(id), nullptr);
        // One entry, false: the callback ran exactly once and found neither key.
        EXPECT_EQ(seen, std::vector<bool>{false});
        // The callback list outlives this pass while seen does not, so a callback left in it would
        // write through a dangling pointer.
        DlgManager::GetDialogEndCallbacks().Clear();
    }
}

TEST_F(DlgManagerRunTest, RunIdsComeFromTheManagerAndStopAllEmptiesTheRemap)
{
    DlgManager& manager = *DlgManager::Get();
    Behaviour()["A"] = "hold";
    // This context is dropped unused but still takes id 1. The two runs take 2 and 3, and the
    // context made after the stop gets 4, so stopping the runs does not start the numbering again.
    EXPECT_EQ(NewRun()->miUniqueID, 1);
    const int first = manager.RunDlg(NewRun(), Id("A"), true);
    const int second = manager.RunDlg(NewRun(), Id("A"), true);
    // A scene change ends the runs as if they had ended: their waiters wake.
    std::vector<int> ended;
    for (int id : {first, second})
        manager.FindInstance(id)->AddEndCallback([&](int stopped) { ended.push_back(stopped); });
    DlgSeam::Get().DlgManagerStopAllAndClearRemap();
    EXPECT_EQ(manager.GetRunningCount(), 0);
    EXPECT_THAT(ended, testing::ElementsAre(first, second));
    EXPECT_EQ(NewRun()->miUniqueID, 4);
}

TEST_F(DlgManagerRunTest, AScriptThreadWaitsOnARunningInstanceThroughItsEndCallbacks)
{
    DlgManager& manager = *DlgManager::Get();
    // The run passes A and waits at B, which keeps it alive while callbacks are added and removed.
    Behaviour()["B"] = "hold";
    const int id = manager.RunDlg(NewRun(), Id("A"), true);
    struct Wake : FunctionBase {
        explicit Wake(int* count) : mpCount(count) {}
        bool IsEqual(const FunctionBase* other) const override
        {
            const auto* wake = dynamic_cast<const Wake*>(other);
            // Two callbacks are equal when they share a counter. The temporary Wake(&removed)
            // below can thus take out the one added with the same counter and leave the other in
            // place.
            return wake && wake->mpCount == mpCount;
        }
        void Call(void*, MetaClassDescription*) override { ++*mpCount; }
        int* mpCount;
    };
    int woken = 0, removed = 0;
    // No run has id 99, so the call reports false; a script would then know there is nothing to
    // wait for.
    EXPECT_FALSE(DlgSeam::Get().DlgInstanceAddEndCallback(99, new Wake(&woken)));
    EXPECT_TRUE(DlgSeam::Get().DlgInstanceAddEndCallback(id, new Wake(&woken)));
    EXPECT_TRUE(DlgSeam::Get().DlgInstanceAddEndCallback(id, new Wake(&removed)));
    DlgSeam::Get().DlgInstanceRemoveEndCallback(id, Wake(&removed));
    // With the hold lifted, the next update runs the chain to its end and fires the callback that
    // remains.
    Behaviour()["B"] = "";
    manager.Update();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(removed, 0);
}

TEST_F(DlgManagerRunTest, ClearingTheDialogStateEmptiesTheSetEveryRunWritesTo)
{
    Ptr<DlgContext> run = NewRun();
    run->IncrementExecutionCount(Id("A"));
    PropertySet* state = DlgManager::GetDlgStateProps().GetObject();
    // The run writes to the shared state set itself, not to a copy, so a later run sees the count
    // of 1 and clearing the set brings it back to 0 for new runs.
    ASSERT_EQ(run->GetInstanceProps().get(), state);
    EXPECT_EQ(NewRun()->GetExecutionCount(Id("A")), 1);
    DlgManager::ClearDlgStateProps();
    EXPECT_EQ(NewRun()->GetExecutionCount(Id("A")), 0);
}

} // namespace
