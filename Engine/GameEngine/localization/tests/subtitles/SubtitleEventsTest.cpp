/*
 * Each test puts lines on Subtitle objects, moves their controllers' contribution or completes
 * them, and compares the events that reached the Lua callbacks. Showing a line, and hiding it when
 * its contribution drops to zero, happens in Frame(), while Complete() and a second display act at
 * once. Log() empties the log as it reads it, so an expectation covers only the events since the
 * one before. The sequence count is shared by all subtitles through static members of Subtitle,
 * which is why several tests check that it returns to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "localization/tests/subtitles/SubtitleTestSupport.h"

namespace localization_test {
namespace {

// Gives one log entry in the form the Lua Logger writes, such as "create 3". Several entries are
// joined with ", " because Log() joins them that way.
std::string Id(const char* kind, const Subtitle& subtitle)
{
    return std::string(kind) + " " + std::to_string(subtitle.GetID());
}

TEST_F(SubtitleTest, AControllerAtFullContributionShowsAtTheNextUpdatePlayingOrNot)
{
    UseClassicLines({{1, "Hello.", 0}, {2, "There.", 0}});
    const Ptr<PlaybackController> idle = NewController();
    const Ptr<PlaybackController> playing = NewController();
    playing->Play();
    Subtitle& a = Classic(1, idle);
    Subtitle& b = Classic(2, playing);
    // Displaying a line only prepares it: no event is sent before the next update.
    EXPECT_EQ(Log(), "");
    Frame();
    // Newest first: the periodic walk reaches b before a.
    EXPECT_EQ(Log(), Id("create", b) + ", " + Id("create", a));
    // An update without any change must not repeat the create events.
    Frame();
    EXPECT_EQ(Log(), "");
    // This controller is never played, so the contribution alone hides the line and later shows it
    // again.
    idle->SetContribution(0.0f);
    Frame();
    EXPECT_EQ(Log(), Id("destroy", a));
    idle->SetContribution(1.0f);
    Frame();
    EXPECT_EQ(Log(), Id("create", a));
    // Completion hides at once and lets go of the controller.
    playing->Complete();
    EXPECT_EQ(Log(), Id("destroy", b));
    EXPECT_EQ(b.GetController().get(), nullptr);
    Frame();
    EXPECT_EQ(Log(), "");
}

// Having no visible text is not the same as being hidden: create and destroy are left out, but
// begin and end are still sent and the sequence is counted.
TEST_F(SubtitleTest, ATextOfOnlyBracketedSectionsSendsNoEventsButOpensAndClosesItsSequence)
{
    UseClassicLines({{1, "[note] {silent}", 0}});
    const Ptr<PlaybackController> controller = NewController();
    Subtitle& subtitle = Classic(1, controller);
    subtitle.mFlags = Subtitle::eBeginsSequence | Subtitle::eEndsSequence;
    subtitle.mSequenceName = "intro.chore";
    Frame();
    EXPECT_EQ(Log(), Id("begin", subtitle));
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 1);
    controller->SetContribution(0.0f);
    Frame();
    EXPECT_EQ(Log(), Id("end", subtitle));
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 0);
}

// Each case takes one subtitle through its whole life. A shown line logs begin, create, destroy
// and end; a hidden one logs nothing and does not open its sequence either.
TEST_F(SubtitleTest, TheHiddenRules)
{
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    // Instance 7 is known and not spoken, 8 is spoken, and 9 is left out so that the lookup fails.
    // A failed lookup leaves the classic line visible.
    dialogs.mSpoken = {{7, false}, {8, true}};
    UseClassicLines({{1, "Plain.", 0},
                     {2, "Hidden.", LanguageResource::eHideSubtitles},
                     {3, "Silent.", LanguageResource::eIsSilent}});
    LanguageRes& silentNode = AddLine(*mpDB, 50, "Node silent.");
    silentNode.mFlags.mFlags = LanguageResource::eIsSilent;
    AddLine(*mpDB, 51, "Node plain.");
    struct Case {
        const char* what;
        int32_t classicId; // 0: the node-graph line nodeId
        uint32_t nodeId;
        bool generatedChore;
        // -1 sets no instance, and is also what the fake answers for a controller it does not
        // know.
        int dlgInstance;
        bool shown;
    };
    // The two rows with instance 7 differ on purpose: an instance not spoken hides a classic line
    // but not a node-graph line.
    const Case cases[] = {
        {"plain classic line", 1, 0, false, -1, true},
        {"hide flag", 2, 0, false, -1, false},
        {"hide flag in a dialog chore", 2, 0, true, -1, false},
        {"silent line outside a dialog chore", 3, 0, false, -1, false},
        {"silent line in a dialog chore", 3, 0, true, -1, true},
        {"classic instance not spoken", 1, 0, false, 7, false},
        {"classic instance spoken", 1, 0, false, 8, true},
        {"unknown classic instance", 1, 0, false, 9, true},
        {"silent node line outside a dialog chore", 0, 50, false, -1, false},
        {"silent node line in a dialog chore", 0, 50, true, -1, true},
        {"plain node line", 0, 51, false, -1, true},
        {"node line with an instance not spoken", 0, 51, false, 7, true},
    };
    for (const Case& c : cases) {
        // The chore flag goes on the parent, not on the line's own controller, so the silent lines
        // are shown only if the rule looks up the parent chain.
        const Ptr<PlaybackController> root = NewController();
        const Ptr<PlaybackController> controller = NewController();
        controller->SetParent(root);
        if (c.generatedChore)
            root->mFlags |= PlaybackController::eGeneratedChore;
        if (c.dlgInstance >= 0)
            dialogs.SetControllerDialogInstanceId(*controller, c.dlgInstance);
        Subtitle& subtitle = NewSubtitle();
        subtitle.mFlags = Subtitle::eBeginsSequence | Subtitle::eEndsSequence;
        // A classicId of 1 displays "1.langres"; a classicId of 0 with nodeId 50 displays
        // "50.lang".
        if (c.classicId)
            subtitle.DisplayLanguageResource(
                controller, Handle<LanguageResource>(String(std::to_string(c.classicId) + ".langres")));
        else
            subtitle.DisplayLanguageRes(controller, Handle<LanguageRes>(String(std::to_string(c.nodeId) + ".lang")));
        EXPECT_EQ(subtitle.GetDlgInstanceID(), c.dlgInstance) << c.what;
        Frame();
        controller->Complete();
        const std::string expected = c.shown ? Id("begin", subtitle) + ", " + Id("create", subtitle) + ", " +
                                                   Id("destroy", subtitle) + ", " + Id("end", subtitle)
                                             : "";
        EXPECT_EQ(Log(), expected) << c.what;
        EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 0) << c.what;
        // Destroys this case's subtitle before the next case makes its own. The controllers stay
        // in the fixture's list until TearDown.
        mSubtitles.clear();
    }
}

// Begin is sent when the first sequence opens and end when the last one closes. A opens (count 1,
// begin), B opens (2), A closes without an event, and B closes (0, end).
TEST_F(SubtitleTest, OverlappingSequencesBeginOnceAndEndOnce)
{
    UseClassicLines({{1, "A one.", 0}, {2, "B one.", 0}, {3, "A two.", 0}, {4, "B two.", 0}, {5, "C.", 0}});
    auto line = [&](int32_t id, const char* sequence, uint32_t flags) -> std::pair<Subtitle*, Ptr<PlaybackController>> {
        const Ptr<PlaybackController> controller = NewController();
        // A new controller starts at full contribution, so it is set to zero here to keep the line
        // hidden until the test raises it.
        controller->SetContribution(0.0f);
        Subtitle& subtitle = Classic(id, controller);
        subtitle.mSequenceName = sequence;
        subtitle.mFlags = flags;
        return {&subtitle, controller};
    };
    auto [a1, ca1] = line(1, "A", Subtitle::eBeginsSequence);
    auto [b1, cb1] = line(2, "B", Subtitle::eBeginsSequence);
    auto [a2, ca2] = line(3, "A", Subtitle::eEndsSequence);
    auto [b2, cb2] = line(4, "B", Subtitle::eEndsSequence);
    // No line begins "C", so this closing line has nothing to close.
    auto [c, cc] = line(5, "C", Subtitle::eEndsSequence);
    // All contributions are zero here. An event sent by mistake would turn up in the next Log().
    Frame();
    ca1->SetContribution(1.0f);
    Frame();
    EXPECT_EQ(Log(), Id("begin", *a1) + ", " + Id("create", *a1));
    cb1->SetContribution(1.0f);
    Frame();
    EXPECT_EQ(Log(), Id("create", *b1));
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 2);
    // A closing line of a sequence never opened changes nothing.
    cc->SetContribution(1.0f);
    Frame();
    cc->SetContribution(0.0f);
    Frame();
    EXPECT_EQ(Log(), Id("create", *c) + ", " + Id("destroy", *c));
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 2);
    // A is closed when a2 is hidden, although a1 is still showing. No end event follows because B
    // is still open.
    ca2->SetContribution(1.0f);
    Frame();
    ca2->Complete();
    EXPECT_EQ(Log(), Id("create", *a2) + ", " + Id("destroy", *a2));
    cb2->SetContribution(1.0f);
    Frame();
    cb2->Complete();
    EXPECT_EQ(Log(), Id("create", *b2) + ", " + Id("destroy", *b2) + ", " + Id("end", *b2));
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 0);
}

TEST_F(SubtitleTest, ASceneOpenedDuringASequenceWarnsAndCallsNothing)
{
    UseClassicLines({{1, "A.", 0}});
    const Ptr<PlaybackController> controller = NewController();
    Subtitle& subtitle = Classic(1, controller);
    subtitle.mFlags = Subtitle::eBeginsSequence | Subtitle::eEndsSequence;
    Frame();
    EXPECT_EQ(Log(), Id("begin", subtitle) + ", " + Id("create", subtitle));
    // Empties the capture so that the size check below counts the warning alone.
    mCapture.Clear();
    Subtitle::ResetSequences();
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "Warning, subtitle sequence description is active at time of reset");
    // The closing line then finds its sequence gone.
    controller->Complete();
    // The reset removed the sequence, so only destroy is logged, without an end event.
    EXPECT_EQ(Log(), Id("destroy", subtitle));
    // Nothing is active any more, so a second reset adds no warning and the captured count stays
    // at 1.
    Subtitle::ResetSequences();
    EXPECT_EQ(mCapture.Lines().size(), 1u);
}

TEST_F(SubtitleTest, ASecondDisplayEndsTheFirstSilently)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}});
    const Ptr<PlaybackController> first = NewController();
    const Ptr<PlaybackController> second = NewController();
    Subtitle& subtitle = Classic(1, first);
    Frame();
    EXPECT_EQ(Log(), Id("create", subtitle));
    mCapture.Clear();
    // The old line is hidden inside this call, while the new one waits for the next update like
    // any other.
    subtitle.DisplayLanguageResource(second, Handle<LanguageResource>(String("2.langres")));
    EXPECT_EQ(Log(), Id("destroy", subtitle));
    EXPECT_TRUE(mCapture.Lines().empty());
    // The completion callback has moved from the first controller to the second. If it stayed on
    // the first, completing that one at the end would hide the new line.
    EXPECT_EQ(first->mCompletionCallbacks.GetCount(), 0);
    EXPECT_EQ(second->mCompletionCallbacks.GetCount(), 1);
    Frame();
    EXPECT_EQ(Log(), Id("create", subtitle));
    first->Complete();
    EXPECT_EQ(Log(), "");
}

TEST_F(SubtitleTest, LinesCarryOneLockWhileDisplayed)
{
    UseClassicLines({{1, "One.", 0}});
    AddLine(*mpDB, 60, "Node.");
    const Handle<LanguageResource> classic(String("1.langres"));
    const Handle<LanguageRes> node(String("60.lang"));
    // Both lines must resolve before their lock counts are read; otherwise the test stops here.
    ASSERT_NE(classic.GetObject(), nullptr);
    ASSERT_NE(node.GetObject(), nullptr);
    const Ptr<PlaybackController> controller = NewController();
    Subtitle& subtitle = NewSubtitle();
    // The lock is taken by the display call itself, since this test runs no update.
    subtitle.DisplayLanguageResource(controller, classic);
    EXPECT_EQ(classic.GetHandleObjectInfo()->mLockCount, 1);
    // Changing to the other kind of line releases the old lock and also empties the classic
    // handle.
    subtitle.DisplayLanguageRes(controller, node);
    EXPECT_EQ(classic.GetHandleObjectInfo()->mLockCount, 0);
    EXPECT_EQ(node.GetHandleObjectInfo()->mLockCount, 1);
    EXPECT_EQ(subtitle.GetLanguageResource().GetHandleObjectInfo(), nullptr);
    // Destroying a subtitle that is still displaying releases its lock too.
    mSubtitles.clear();
    EXPECT_EQ(node.GetHandleObjectInfo()->mLockCount, 0);
}

} // namespace
} // namespace localization_test
