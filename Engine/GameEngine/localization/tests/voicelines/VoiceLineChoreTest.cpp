/*
 * Binds language lines to playback controllers through the eMetaOpPlayOnAgent operation and checks
 * what each controller then carries: a subtitle, a lip animation, a voice, a priority and a dialog
 * instance id. Bind looks up a classic line and passes it to BindLine, which also takes node-graph
 * lines directly; both go through the fixture's one mInst. AnimationBound and SubtitleOf then read
 * the result back from the controller. The tests on dialog instances swap in their own
 * DialogRunLinks, and the node-graph one also starts and shuts down DlgManager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/resource/Animation.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "meta/MetaOperations.h"

namespace localization_test {
namespace {

// Classic lines 1 (plain) and 2 (silent), each with "<id>.anm" and a voice
// "<id>.wav" that the fake sound system knows; a voice counts when played.
class VoiceLineChoreTest : public SubtitleTest {
protected:
    void SetUp() override
    {
        SubtitleTest::SetUp();
        CountVoicesPlayed();
        // The count lives outside the fixture, so it is zeroed here and again before each bind
        // whose voices are counted.
        VoicesPlayed() = 0;
        for (const char* id : {"1", "2"}) {
            Animation lips;
            // A failed write ends SetUp with a fatal failure, and gtest then skips the test body
            // instead of running it on incomplete files.
            ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(std::string(id) + ".anm"), &lips,
                                                    GetMetaClassDescription<Animation>()));
            FakeVoiceSound voice;
            ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(std::string(id) + ".wav"), &voice,
                                                    GetMetaClassDescription<FakeVoiceSound>()));
            mVoices.mLengths[std::string(id) + ".wav"] = 2.0f;
        }
        UseClassicLines({{1, "Hello there.", 0}, {2, "{silent linelength=2}", LanguageResource::eIsSilent}});
    }

    // Binds line `id` as a chore resource with `flags` on a new controller.
    MetaOpResult Bind(int id, uint32_t flags, const Ptr<PlaybackController>& controller)
    {
        return BindLine(GetGameLanguageDatabase().GetObject()->GetResource(id),
                        GetMetaClassDescription<LanguageResource>(), flags, controller);
    }
    // The line comes as an untyped pointer, so `type` must describe the object really passed:
    // LanguageResource for classic lines, LanguageRes for node-graph ones. The resource and
    // controller are set on mInst for this one call and cleared afterwards, so no bind sees those
    // of an earlier one. The agent of mInst is not set anywhere in this fixture.
    MetaOpResult BindLine(void* line, MetaClassDescription* type, uint32_t flags,
                          const Ptr<PlaybackController>& controller)
    {
        mResource.mFlags.mFlags = flags;
        mInst.mpCurrentResource = &mResource;
        mInst.mpCurrentController = controller;
        const MetaOpResult result = PerformMetaOperation(line, type, nullptr, eMetaOpPlayOnAgent, nullptr, &mInst);
        mInst.mpCurrentResource = nullptr;
        mInst.mpCurrentController = nullptr;
        return result;
    }

    // Compares handle records, not names: a handle made from the file name has to lead to the same
    // record that the controller locked.
    static bool AnimationBound(const PlaybackController& controller, int id)
    {
        const Handle<Animation> lips(String(std::to_string(id) + ".anm"));
        return std::find(controller.mLockedResources.begin(), controller.mLockedResources.end(),
                         lips.GetHandleObjectInfo()) != controller.mLockedResources.end();
    }

    // Walks the objects attached to the controller and returns the first one described as a
    // Subtitle, or null if there is none. The description is compared before the cast because the
    // stored pointer carries no type of its own.
    static Subtitle* SubtitleOf(PlaybackController& controller)
    {
        for (const ObjOwner::ObjData* entry = controller.GetFirstObjData(); entry; entry = entry->mpNext)
            if (entry->mpObjDescription == GetMetaClassDescription<Subtitle>())
                return static_cast<Subtitle*>(entry->mpObj);
        return nullptr;
    }

    // Declared before the swap that takes its address. Members are destroyed in reverse order, so
    // the swap goes first, while the fake still exists.
    FakeVoices mVoices;
    ScopedSwap<SoundResources> mInstallVoices{&mVoices};
    ChoreResource mResource;
    ChoreAgentInst mInst;
};

TEST_F(VoiceLineChoreTest, TheControllerSpeaksAndOwnsOneSubtitleShownAtTheNextUpdate)
{
    const Ptr<PlaybackController> controller = NewController();
    // With both bits the subtitle is expected to begin and to end its sequence; the node-graph
    // test below passes 0x100 alone and gets only eBeginsSequence.
    EXPECT_EQ(Bind(1, 0x100 | 0x200, controller), eMetaOp_Succeed);
    EXPECT_EQ(controller->mPriority, 10000);
    EXPECT_NE(controller->mFlags & PlaybackController::eVoice, 0u);
    Subtitle* subtitle = SubtitleOf(*controller);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_NE(controller->GetFirstObjData()->mName, Symbol());
    EXPECT_EQ(subtitle->mFlags, uint32_t(Subtitle::eBeginsSequence | Subtitle::eEndsSequence));
    EXPECT_EQ(subtitle->GetLanguageResource().GetObjectName(), "1.langres");
    EXPECT_EQ(Subtitle::GetCount(), 1);
    // Kept as text because the subtitle is gone by the time the second log is compared.
    const std::string id = std::to_string(subtitle->GetID());
    // The begin and create entries are expected only after this update. The check after Complete
    // lists just destroy and end, so reading the log must also empty it.
    Frame();
    EXPECT_EQ(Log(), "begin " + id + ", create " + id);
    // The controller's end takes its subtitle with it.
    controller->Complete();
    EXPECT_EQ(Log(), "destroy " + id + ", end " + id);
}

TEST_F(VoiceLineChoreTest, WhatEachLineAndResourceBinds)
{
    struct Case {
        const char* what;
        int id;
        uint32_t flags;
        bool animation;
        bool voice;
    };
    const Case cases[] = {
        {"plain line", 1, 0, true, true},
        {"voice-only resource (0x400)", 1, 0x400, false, true},
        {"voice-only resource (0x2)", 1, 0x2, false, true},
        {"silent line", 2, 0, false, false},
        {"silent line, voice-only resource", 2, 0x400, false, false},
    };
    for (const Case& c : cases) {
        VoicesPlayed() = 0;
        const Ptr<PlaybackController> controller = NewController();
        // Success is expected even for the silent rows, where the subtitle is all that gets bound.
        EXPECT_EQ(Bind(c.id, c.flags, controller), eMetaOp_Succeed) << c.what;
        EXPECT_NE(SubtitleOf(*controller), nullptr) << c.what;
        EXPECT_EQ(AnimationBound(*controller, c.id), c.animation) << c.what;
        EXPECT_EQ(VoicesPlayed(), c.voice ? 1 : 0) << c.what;
    }
}

TEST_F(VoiceLineChoreTest, NothingIsBuiltWithoutAControllerOrALine)
{
    EXPECT_EQ(Bind(1, 0, Ptr<PlaybackController>()), eMetaOp_NotImplemented);
    EXPECT_EQ(PerformMetaOperation(nullptr, GetMetaClassDescription<LanguageResource>(), nullptr, eMetaOpPlayOnAgent,
                                   nullptr, &mInst),
              eMetaOp_NotImplemented);
    // A refused bind must not leave a subtitle behind.
    EXPECT_EQ(Subtitle::GetCount(), 0);
}

// Only the run whose chore the classic run time is making publishes its id:
// a line the game plays itself while a dialog is current belongs to no run.
TEST_F(VoiceLineChoreTest, ThePublishedClassicInstanceIsRecordedOnTheController)
{
    // Keeps the current dialog and the dialog whose chore is being made apart, so that a row can
    // set one without the other; -1 stands for none.
    struct Publishing : FakeDialogInstances {
        int GetCurrentDialogInstanceId() override { return mCurrent; }
        int GetChorePlayingDialogInstanceId() override { return mChorePlaying; }
        int mCurrent = -1;
        int mChorePlaying = -1;
    } dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    struct Case {
        const char* what;
        int current;
        int chorePlaying;
        int recorded;
    };
    // The recorded id follows the second number, not the first: current 7 with no chore playing
    // records -1, while current 7 with chore 12 records 12.
    const Case cases[] = {
        {"no dialog", -1, -1, -1},
        {"the game's own line while a dialog is current", 7, -1, -1},
        {"a line of the current run's chore", 12, 12, 12},
        {"a line of a solo item's chore beside the current run", 7, 12, 12},
    };
    for (const Case& c : cases) {
        dialogs.mCurrent = c.current;
        dialogs.mChorePlaying = c.chorePlaying;
        const Ptr<PlaybackController> controller = NewController();
        Bind(1, 0, controller);
        EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*controller), c.recorded) << c.what;
        // The subtitle must report the same id as its controller.
        EXPECT_EQ(SubtitleOf(*controller)->GetDlgInstanceID(), c.recorded) << c.what;
    }
}

// The node-graph run time publishes the speaking instance in its manager
// while it starts a chore: only then does the controller record it.
TEST_F(VoiceLineChoreTest, TheNodeGraphsPublishedInstanceIsRecordedOnTheController)
{
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    LanguageRes& line = AddLine(*mpDB, 70, "Node words.");
    const auto bind = [&] {
        const Ptr<PlaybackController> controller = NewController();
        BindLine(&line, GetMetaClassDescription<LanguageRes>(), 0, controller);
        return controller;
    };
    // Three binds cover the three states: no manager, a manager that publishes nothing, and a
    // manager that publishes 21.
    const Ptr<PlaybackController> withoutManager = bind();
    DlgEnable20System(true);
    DlgManager::Initialize();
    ASSERT_NE(DlgManager::Get(), nullptr);
    const Ptr<PlaybackController> unpublished = bind();
    DlgManager::Get()->mSpeakingContextID = 21;
    const Ptr<PlaybackController> published = bind();
    // The published id, the manager and the system switch are all global, so they are put back
    // before the checks and cannot leak into later tests.
    DlgManager::Get()->mSpeakingContextID = -1;
    DlgManager::Shutdown();
    DlgForgetSystem20Enabled();

    // The manager is already shut down here, so these ids can only come from what was recorded
    // while each line was being bound.
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*withoutManager), -1);
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*unpublished), -1);
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*published), 21);
    Frame();
    EXPECT_EQ(SubtitleOf(*published)->GetDlgInstanceID(), 21);
}

TEST_F(VoiceLineChoreTest, TheSubtitleTakesTheChoresNameAsItsSequence)
{
    Chore chore;
    chore.mName = "greeting.chore";
    ChoreAgent choreAgent;
    choreAgent.SetChore(&chore);
    mInst.mpChoreAgent = &choreAgent;
    const Ptr<PlaybackController> controller = NewController();
    Bind(1, 0, controller);
    // mInst is a fixture member and outlives the local chore agent, so the pointer is cleared
    // before that agent goes out of scope.
    mInst.mpChoreAgent = nullptr;
    EXPECT_EQ(SubtitleOf(*controller)->mSequenceName, "greeting.chore");
}

// Without an agent, a node-graph line's builder makes the subtitle of the
// line itself (before its alias) and binds nothing else; an alias that is
// not found does the same.
TEST_F(VoiceLineChoreTest, ANodeGraphLineWithoutAnAgentGetsItsSubtitleOnly)
{
    LanguageRes& line = AddLine(*mpDB, 70, "Node words.");
    LanguageRes& stray = AddLine(*mpDB, 71, "Stray words.");
    // No line with id 999 is added in this test, so the alias leads nowhere.
    stray.mIDAlias = 999;
    for (LanguageRes* bound : {&line, &stray}) {
        VoicesPlayed() = 0;
        const Ptr<PlaybackController> controller = NewController();
        EXPECT_EQ(BindLine(bound, GetMetaClassDescription<LanguageRes>(), 0x100, controller), eMetaOp_Succeed);
        EXPECT_EQ(controller->mPriority, 10000);
        EXPECT_NE(controller->mFlags & PlaybackController::eVoice, 0u);
        Subtitle* subtitle = SubtitleOf(*controller);
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->GetLanguageRes().GetObjectName(), bound->GetResourceName());
        EXPECT_EQ(subtitle->mFlags, uint32_t(Subtitle::eBeginsSequence));
        // An empty lock list and a voice count of 0 together show that nothing but the subtitle
        // was bound.
        EXPECT_TRUE(controller->mLockedResources.IsEmpty());
        EXPECT_EQ(VoicesPlayed(), 0);
    }
    EXPECT_EQ(BindLine(&line, GetMetaClassDescription<LanguageRes>(), 0, Ptr<PlaybackController>()),
              eMetaOp_NotImplemented);
}

} // namespace
} // namespace localization_test
