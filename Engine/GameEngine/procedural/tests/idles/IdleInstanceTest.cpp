// Idle instances on the controller clock: eased and linear blends, where only
// the last blend's fade end makes it current at the slot's base priority,
// immediate switches, idles that cannot load, fading out, and the values each
// transition resolves from overrides, slot defaults and constants.
#include <gtest/gtest.h>

#include "procedural/tests/idles/IdleTestSupport.h"

namespace idles_test {
namespace {

class IdleInstanceTest : public IdleTest {};

// Style 1 with a negative time leaves both values to be resolved. The slot's defaults give an
// eased blend of 0.25 seconds and the base priority of -998.
TEST_F(IdleInstanceTest, AFirstIdleEasesInAboveTheBaseThenBecomesCurrentAtIt)
{
    StoreDefaults(2);
    IdleInstance instance(2);
    EXPECT_EQ(instance.GetNextPriority(), -998);
    instance.SetIdle(Idle("lean.chore"), 1, -1.0f);
    ASSERT_EQ(instance.GetBlendingIn().size(), 1u);
    EXPECT_EQ(instance.GetCurrent(), nullptr);
    PlaybackController& blend = *instance.GetBlendingIn()[0];
    EXPECT_EQ(blend.mPriority, -998);
    EXPECT_EQ(blend.mFadeCurve, PlaybackController::eFadeEased);
    EXPECT_FLOAT_EQ(blend.mFadeDuration, 0.25f);
    EXPECT_TRUE(blend.mFlags & PlaybackController::eLooping);
    // The next priority lies one above the highest in use: -998 for the empty slot, then -997 with
    // one blend at the base.
    EXPECT_EQ(instance.GetNextPriority(), -997);

    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(instance.GetCurrent(), nullptr);
    EXPECT_GT(blend.mContribution, 0.0f);
    EXPECT_LT(blend.mContribution, 1.0f);
    // 0.2 of the 0.25 seconds have passed, so only a few frames may remain. The blend then becomes
    // current as the same controller, not as a new one.
    EXPECT_LE(FramesUntil([&] { return instance.GetCurrent() != nullptr; }), 3);
    EXPECT_EQ(instance.GetCurrent(), &blend);
    EXPECT_TRUE(instance.GetBlendingIn().empty());
    EXPECT_EQ(blend.mPriority, -998);
    EXPECT_EQ(instance.GetNextPriority(), -997);
    EXPECT_TRUE(blend.IsActive());
    EXPECT_EQ(blend.mFadeCallbacks.GetCount(), 0) << "the hook is taken off once it has run";
}

// No defaults are stored for slot 3, so the base is 100. The current idle holds 100 and the two
// blends stack above it at 101 and 102.
TEST_F(IdleInstanceTest, OfTwoBlendsInARowOnlyTheSecondsFadeEndMakesItCurrent)
{
    IdleInstance instance(3);
    instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
    Ptr<PlaybackController> stand(instance.GetCurrent());
    ASSERT_TRUE(stand);
    EXPECT_EQ(stand->mPriority, 100);

    instance.SetIdle(Idle("lean.chore"), 3, 0.25f);
    Frame(0.1f);
    // Started 0.1 seconds after a blend of 0.25, this one of 0.6 ends at about 0.7 on the same
    // clock. That leaves a clear stretch in which only the first blend has finished.
    instance.SetIdle(Idle("sway.chore"), 4, 0.6f);
    ASSERT_EQ(instance.GetBlendingIn().size(), 2u);
    Ptr<PlaybackController> lean = instance.GetBlendingIn()[0];
    Ptr<PlaybackController> sway = instance.GetBlendingIn()[1];
    EXPECT_EQ(lean->mPriority, 101);
    EXPECT_EQ(sway->mPriority, 102);
    EXPECT_EQ(lean->mFadeCurve, PlaybackController::eFadeLinear);
    EXPECT_EQ(lean->mFadeCallbacks.GetCount(), 0) << "a superseded blend will not become current";

    // The first blend's fade ends first, and changes nothing.
    FramesUntil([&] { return lean->mContribution == 1.0f; });
    EXPECT_EQ(lean->mContribution, 1.0f);
    EXPECT_EQ(instance.GetCurrent(), stand.get());
    EXPECT_EQ(instance.GetBlendingIn().size(), 2u);
    FramesUntil([&] { return instance.GetCurrent() != stand.get(); });
    EXPECT_EQ(instance.GetCurrent(), sway.get());
    // The winner drops from 102 to the base, so the next blend starts at 101 again and priorities
    // do not climb with each change of idle.
    EXPECT_EQ(sway->mPriority, 100);
    EXPECT_EQ(instance.GetNextPriority(), 101);
    EXPECT_TRUE(IsEnded(*stand));
    EXPECT_TRUE(IsEnded(*lean));
    EXPECT_TRUE(instance.GetBlendingIn().empty());
}

// Style 4 asks for an eased blend, but a time of 0 overrides it: the new idle is current at full
// contribution and the old one has ended within the call.
TEST_F(IdleInstanceTest, ATimeOfZeroSwitchesAtOnceWhateverTheStyle)
{
    IdleInstance instance(2);
    instance.SetIdle(Idle("stand.chore"), 4, 0.0f);
    Ptr<PlaybackController> stand(instance.GetCurrent());
    ASSERT_TRUE(stand);
    EXPECT_TRUE(stand->IsActive());
    instance.SetIdle(Idle("lean.chore"), 4, 0.0f);
    ASSERT_NE(instance.GetCurrent(), nullptr);
    EXPECT_NE(instance.GetCurrent(), stand.get());
    EXPECT_TRUE(IsEnded(*stand));
    EXPECT_EQ(instance.GetCurrent()->mContribution, 1.0f);
    EXPECT_TRUE(instance.GetBlendingIn().empty());
}

// An idle that does not load acts as a request to fade out, with the style and time of the SetIdle
// call: here linear over 0.5 seconds.
TEST_F(IdleInstanceTest, AnIdleThatCannotLoadFadesTheSlotOut)
{
    IdleInstance instance(2);
    instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
    Ptr<PlaybackController> stand(instance.GetCurrent());
    instance.SetIdle(Handle<Chore>(String("missing.chore")), 3, 0.5f);
    EXPECT_EQ(instance.GetCurrent(), nullptr);
    ASSERT_EQ(instance.GetFadingOut().size(), 1u);
    EXPECT_EQ(instance.GetFadingOut()[0].get(), stand.get());
    EXPECT_EQ(stand->mFadeCurve, PlaybackController::eFadeLinear);
    EXPECT_FLOAT_EQ(stand->mFadeDuration, 0.5f);
    // An empty handle takes the same path. The slot has no current idle or blend left, so the
    // running fade stays the only entry.
    instance.SetIdle(Handle<Chore>(), 2, -1.0f);
    EXPECT_EQ(instance.GetFadingOut().size(), 1u) << "nothing more to fade";
    EXPECT_LE(FramesUntil([&] { return !instance.IsActive(); }), 7);
}

TEST_F(IdleInstanceTest, FadingOutTakesTheSlotsOutDefaultsAndEndsInactive)
{
    IdleSlotDefaults& defaults = StoreDefaults(2);
    defaults.mTransitionOutDefault.mTransitionStyle = IdleTransitionSettings::eLinear;
    defaults.mTransitionOutDefault.mTransitionTime = 1.5f;
    IdleInstance instance(2);
    instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
    // Leaves the slot with both a current idle and a blend in progress, so the fade out has one of
    // each to collect.
    instance.SetIdle(Idle("lean.chore"), 4, 1.0f);
    Ptr<PlaybackController> stand(instance.GetCurrent());
    Ptr<PlaybackController> lean = instance.GetBlendingIn()[0];
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);
    // The blend must have gained some strength first; one still at zero would be ended at once
    // instead of joining the fading list.
    ASSERT_GT(lean->mContribution, 0.0f);
    instance.FadeOut(1, -1.0f);
    EXPECT_EQ(instance.GetCurrent(), nullptr);
    EXPECT_TRUE(instance.GetBlendingIn().empty());
    ASSERT_EQ(instance.GetFadingOut().size(), 2u);
    EXPECT_EQ(instance.GetFadingOut()[0].get(), lean.get()) << "the blends first, then the current idle";
    EXPECT_EQ(instance.GetFadingOut()[1].get(), stand.get());
    for (const Ptr<PlaybackController>& c : instance.GetFadingOut()) {
        EXPECT_EQ(c->mFadeCurve, PlaybackController::eFadeLinear);
        EXPECT_FLOAT_EQ(c->mFadeDuration, 1.5f);
    }
    // 13 frames of 0.1 make 1.3 seconds, short of the 1.5 second fade, so the slot must still be
    // active. It then has at most four frames to finish.
    for (int i = 0; i < 13; ++i)
        Frame(0.1f);
    EXPECT_TRUE(instance.IsActive());
    EXPECT_LE(FramesUntil([&] { return !instance.IsActive(); }), 4);
    EXPECT_FALSE(instance.IsActive());
    // Faded, the controllers end in the next playback update.
    Frame(0.1f);
    EXPECT_FALSE(lean->IsActive());
    EXPECT_FALSE(stand->IsActive());
}

// The first idle is put into a one second fade and the second made current. The immediate fade out
// then ends the second and leaves the first to its own fade.
TEST_F(IdleInstanceTest, AnImmediateFadeOutEndsAllButWhatAlreadyFades)
{
    IdleInstance instance(2);
    instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
    instance.FadeOut(3, 1.0f);
    Ptr<PlaybackController> fading = instance.GetFadingOut()[0];
    instance.SetIdle(Idle("lean.chore"), 2, -1.0f);
    Ptr<PlaybackController> lean(instance.GetCurrent());
    // Style 2 is immediate, so the five seconds passed with it have no effect.
    instance.FadeOut(2, 5.0f);
    EXPECT_TRUE(IsEnded(*lean));
    EXPECT_EQ(instance.GetCurrent(), nullptr);
    ASSERT_EQ(instance.GetFadingOut().size(), 1u);
    EXPECT_TRUE(fading->IsActive());
}

// Style 9 matches no known style. Both FadeOut and SetIdle then leave the current idle in place
// and start nothing.
TEST_F(IdleInstanceTest, FadingOutAnInactiveSlotOrWithAnUnknownStyleChangesNothing)
{
    IdleInstance instance(2);
    instance.FadeOut(1, -1.0f);
    EXPECT_FALSE(instance.IsActive());
    instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
    PlaybackController* stand = instance.GetCurrent();
    instance.FadeOut(9, 1.0f);
    EXPECT_EQ(instance.GetCurrent(), stand);
    instance.SetIdle(Idle("lean.chore"), 9, 1.0f);
    EXPECT_EQ(instance.GetCurrent(), stand);
    EXPECT_TRUE(instance.GetBlendingIn().empty());
}

// A blend that has had no frame yet has no strength to fade from. If it were put on the fading
// list, the slot could stay active waiting for a fade that never runs.
TEST_F(IdleInstanceTest, AFadeOutInTheFrameOfTheBlendsStartIsNotWaitedForForever)
{
    IdleInstance instance(2);
    instance.SetIdle(Idle("lean.chore"), 4, 0.5f);
    Ptr<PlaybackController> lean = instance.GetBlendingIn()[0];
    // Nothing faded in yet: the fade out ends it at once.
    instance.FadeOut(3, 1.0f);
    EXPECT_FALSE(lean->IsActive());
    EXPECT_FALSE(instance.IsActive());
}

TEST_F(IdleInstanceTest, DeletingTheInstanceEndsItsControllersAndLeavesNoHook)
{
    // Declared outside the block so that the controllers can still be inspected once the instance
    // has been destroyed.
    Ptr<PlaybackController> lean, stand;
    {
        IdleInstance instance(2);
        instance.SetIdle(Idle("stand.chore"), 2, -1.0f);
        stand = instance.GetCurrent();
        instance.SetIdle(Idle("lean.chore"), 4, 0.5f);
        lean = instance.GetBlendingIn()[0];
    }
    EXPECT_TRUE(IsEnded(*stand));
    EXPECT_TRUE(IsEnded(*lean));
    EXPECT_EQ(lean->mFadeCallbacks.GetCount(), 0);
    // One more frame after the instance is gone: a callback left on a controller would now run
    // against a destroyed object.
    Frame(1.0f);
}

// The resolved values of each slot: what is set wins, then the defaults,
// then 0.25 s, ease and 100.
TEST_F(IdleInstanceTest, ValuesResolveFromOverridesThenDefaultsThenConstants)
{
    IdleSlotDefaults& defaults = StoreDefaults(2);
    // The fields are positional: the time first, then the two styles.
    defaults.mTransitionInDefault = {0.5f, IdleTransitionSettings::eLinear, IdleTransitionSettings::eLinear};
    // A time of -1 and the default style count as not set, so this entry falls through to the
    // constants although the slot has stored defaults.
    defaults.mTransitionDefault = {-1.0f, IdleTransitionSettings::eDefault, IdleTransitionSettings::eDefault};
    // Slot 3's key holds a plain integer instead of slot defaults. It is passed over, and the 7
    // must not turn up as the base priority, which stays 100.
    mpPrefs->SetKeyValue(GetIdleSlotKey(3), 7, true);
    // The styles read 2 for immediate, 3 for linear and 4 for ease. For slot 2 the overrides turn
    // the in time from 0.5 to 2, the in style from 3 to 2 and the base from -998 to 7, while the
    // values not overridden stay as in the first row.
    const struct {
        int mSlot;
        bool mOverride;
        float mIn, mTransition, mOut;
        int mInStyle, mTransitionStyle, mOutStyle, mBase;
    } cases[] = {
        {2, false, 0.5f, 0.25f, 0.25f, 3, 4, 4, -998}, {2, true, 2.0f, 0.25f, 0.25f, 2, 4, 4, 7},
        {3, false, 0.25f, 0.25f, 0.25f, 4, 4, 4, 100}, // a key of another type
        {0, false, 0.25f, 0.25f, 0.25f, 4, 4, 4, 100}, {12, false, 0.25f, 0.25f, 0.25f, 4, 4, 4, 100},
        {12, true, 2.0f, 0.25f, 0.25f, 2, 4, 4, 7},
    };
    for (const auto& c : cases) {
        IdleInstance instance(c.mSlot);
        if (c.mOverride) {
            instance.mOverrides.mTransitionInDefault.mTransitionTime = 2.0f;
            instance.mOverrides.mTransitionInDefault.mTransitionStyle = IdleTransitionSettings::eImmediate;
            instance.mOverrides.mBasePriority = 7;
        }
        SCOPED_TRACE(testing::Message() << "slot " << c.mSlot << (c.mOverride ? " with overrides" : ""));
        // The times can be compared exactly because 0.25, 0.5 and 2 have exact float values and
        // are passed through without arithmetic.
        EXPECT_EQ(instance.GetInTime(), c.mIn);
        EXPECT_EQ(instance.GetTransitionTime(), c.mTransition);
        EXPECT_EQ(instance.GetOutTime(), c.mOut);
        EXPECT_EQ(instance.GetInStyle(), c.mInStyle);
        EXPECT_EQ(instance.GetTransitionStyle(), c.mTransitionStyle);
        EXPECT_EQ(instance.GetOutStyle(), c.mOutStyle);
        EXPECT_EQ(instance.GetBasePriority(), c.mBase);
    }
}

} // namespace
} // namespace idles_test
