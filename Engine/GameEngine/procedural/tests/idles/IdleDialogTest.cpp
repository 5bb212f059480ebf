// The dialog road: an Idle node of a running node-graph dialog plays its idle
// in the slot of its own context's group, through the dialogs' seam, and the
// dialog's end fades the group's slots out by their "Out" transition.
#include <gtest/gtest.h>

#include <memory>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/runtime/DlgContext.h"
#include "dlg/tests/DlgNewCondition.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "procedural/tests/idles/IdleTestSupport.h"

namespace idles_test {
namespace {

using dlg_test::Id;

// S -> I (idle "stand.chore" in slot 2) -> W (waits for an input that never
// comes) -> T.
class IdleDialogTest : public IdleTest {
protected:
    void SetUp() override
    {
        IdleTest::SetUp();
        // The system is switched on before the manager starts, and TearDown undoes the two in
        // reverse.
        DlgEnable20System(true);
        DlgManager::Initialize();
        ASSERT_NE(DlgManager::Get(), nullptr);
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        dlg_test::DlgGraphBuilder build(*mpDlg);
        build.Head<DlgFolderChild>(build.Folder("F", "F"), "FC", "S");
        // Each node names its parent in its second argument, which is how the chain from S to T is
        // formed.
        build.Node<DlgNodeStart>("S", "FC", true);
        auto& idle = build.Node<DlgNodeIdle>("I", "S");
        idle.mhIdle = Idle("stand.chore");
        idle.mIdleSlot = 2;
        auto& wait = build.Node<DlgNodeWait>("W", "I");
        wait.AddCondition(dlg_test::NewCondition<DlgConditionInput>());
        build.Node<DlgNodeText>("T", "W");
        // Run once all the nodes are in, so that the table covers the whole chain.
        mpDlg->RebuildParentTable();
        // The handle is built on the raw pointer while mpDlg goes on holding the dialog. TearDown
        // empties the handle before the members are destroyed.
        mHandle =
            Handle<Dlg>(HandleObjectInfo::Create(String("hall.dlog"), GetMetaClassDescription<Dlg>(), mpDlg.get()));
        IdleSlotDefaults& defaults = StoreDefaults(2);
        // These differ from the eased 0.25 second constants, so the fade checked at the dialog's
        // end can only have come from this slot's "Out" transition.
        defaults.mTransitionOutDefault.mTransitionStyle = IdleTransitionSettings::eLinear;
        defaults.mTransitionOutDefault.mTransitionTime = 0.5f;
    }

    void TearDown() override
    {
        // The manager goes first, as its running contexts use the dialog and the idle slots that
        // are released after it.
        DlgManager::Shutdown();
        DlgForgetSystem20Enabled();
        mHandle = Handle<Dlg>();
        IdleTest::TearDown();
    }

    // Starts the dialog at S and updates the manager once, which is enough for the idle node to
    // have set its slot. The returned id also names the context's idle group.
    int Run()
    {
        Ptr<DlgContext> run(
            new DlgContext(mHandle, DlgContext::eLiveRun, DlgManager::Get(), Ptr<PropertySet>(&mState)));
        const int id = DlgManager::Get()->RunDlg(run, Id("S"), false);
        DlgManager::Get()->Update();
        return id;
    }

    // Builds the group's name from the run's id, so id 3 looks for "DlgContext3". The result is
    // null both when the group is gone and when it has no slot 2.
    static IdleInstance* SlotOf(int id)
    {
        IdleGroup* group =
            IdleManager::Get()->FindGroup(Symbol((std::string("DlgContext") + std::to_string(id)).c_str()));
        return group ? group->FindInstance(2) : nullptr;
    }

    std::unique_ptr<Dlg> mpDlg = std::make_unique<Dlg>();
    Handle<Dlg> mHandle;
    PropertySet mState;
};

// Follows one controller from blend to current idle to fade. The counted pointer taken at the
// start keeps it readable after the slot has let it go.
TEST_F(IdleDialogTest, TheIdleNodePlaysInItsContextsGroupAndTheEndFadesItOut)
{
    const int id = Run();
    ASSERT_TRUE(DlgManager::Get()->FindInstance(id));
    IdleInstance* slot = SlotOf(id);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->GetBlendingIn().size(), 1u);
    Ptr<PlaybackController> stand = slot->GetBlendingIn()[0];
    EXPECT_EQ(stand->mPriority, -998);
    FramesUntil([&] { return slot->GetCurrent() != nullptr; });
    EXPECT_EQ(slot->GetCurrent(), stand.get());
    Frame();
    EXPECT_EQ(SlotOf(id), slot) << "the group lives while the dialog runs";

    // The checks right after this call run before another frame, so they show that the stop itself
    // empties the current idle and starts the fade.
    DlgManager::Get()->StopInstance(id, true, true);
    EXPECT_FALSE(DlgManager::Get()->FindInstance(id));
    EXPECT_EQ(slot->GetCurrent(), nullptr);
    ASSERT_EQ(slot->GetFadingOut().size(), 1u);
    EXPECT_EQ(stand->mFadeCurve, PlaybackController::eFadeLinear);
    EXPECT_FLOAT_EQ(stand->mFadeDuration, 0.5f);
    // The group outlives its dialog until the fade is done. The bounds leave a frame of slack on
    // either side instead of fixing an exact count.
    const int frames = FramesUntil([&] { return SlotOf(id) == nullptr; });
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    // Faded, the controller ends in the next playback update.
    Frame();
    EXPECT_FALSE(stand->IsActive());
}

// Both runs use the same dialog and the same slot number, so only the group named after each
// context can keep them apart.
TEST_F(IdleDialogTest, TwoContextsNeverShareASlot)
{
    const int first = Run();
    const int second = Run();
    ASSERT_NE(first, second);
    IdleInstance* a = SlotOf(first);
    IdleInstance* b = SlotOf(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    FramesUntil([&] { return a->GetCurrent() && b->GetCurrent(); });
    ASSERT_NE(a->GetCurrent(), nullptr);
    EXPECT_NE(a->GetCurrent(), b->GetCurrent());

    // Ending one fades only its own slot.
    Ptr<PlaybackController> kept(b->GetCurrent());
    // The second slot is compared by pointer before and after this stop, so a slot or controller
    // replaced by an equal one would be noticed.
    DlgManager::Get()->StopInstance(first, true, true);
    FramesUntil([&] { return SlotOf(first) == nullptr; });
    EXPECT_EQ(SlotOf(first), nullptr);
    EXPECT_EQ(SlotOf(second), b);
    EXPECT_EQ(b->GetCurrent(), kept.get());
    EXPECT_TRUE(kept->IsActive());
}

} // namespace
} // namespace idles_test
