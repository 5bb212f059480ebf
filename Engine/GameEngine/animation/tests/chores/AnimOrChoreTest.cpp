/*
 * Tests a pair of handles, one for an animation and one for a chore, of which the animation
 * answers first when both are set. The fixture writes one real file of each kind with a different
 * length, so a returned length tells which handle answered. Names without a file give handles that
 * have a record but no object, which is how the fallback paths are reached. From direct calls the
 * tests move on to locking, the reflected operations, the script seam and finally keyed and
 * computed values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/tests/chores/ChoreTestSupport.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "meta/MetaOperationRequests.h"
#include "shell/seams/AnimationSeam.h"
#include "typedesc/skeleton/Skeleton.h"

namespace chore_test {
namespace {

using testing::Contains;

// With "idle.anm" (1.5 s) and "talk.chore" (3 s) in the folder.
class AnimOrChoreTest : public ChoreTest {
protected:
    void SetUp() override
    {
        ChoreTest::SetUp();
        Animation idle;
        idle.mLength = 1.5f;
        ASSERT_TRUE(WriteFile("idle.anm", idle));
        Chore talk;
        talk.mLength = 3.0f;
        ASSERT_TRUE(WriteFile("talk.chore", talk));
        // Drops whatever writing the two files printed, so a test sees only its own lines.
        mCapture.Clear();
    }

    // Gives -1 for a handle without a record, so that case cannot be mistaken for a record whose
    // count is zero.
    static int Locks(const HandleBase& handle)
    {
        return handle.GetHandleObjectInfo() ? handle.GetHandleObjectInfo()->mLockCount : -1;
    }
};

TEST_F(AnimOrChoreTest, SetNameChoosesByTheExactExtension)
{
    // The extension is compared with its letter case: "IDLE.ANM" and "talk.Chore" select nothing,
    // although the cache itself folds case in names.
    const struct {
        const char* mName;
        bool mAnim;
        bool mChore;
    } cases[] = {
        {"idle.anm", true, false},    {"talk.chore", false, true}, {"IDLE.ANM", false, false},
        {"talk.Chore", false, false}, {"ring.wav", false, false},  {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        AnimOrChore pair;
        // Starts from a set chore in every case, so a name that matches neither extension has to
        // clear the pair rather than leave it as it was. The name then reads back empty.
        pair.SetName("talk.chore");
        pair.SetName(c.mName);
        EXPECT_EQ(pair.mhAnim.GetHandleObjectInfo() != nullptr, c.mAnim);
        EXPECT_EQ(pair.mhChore.GetHandleObjectInfo() != nullptr, c.mChore);
        EXPECT_EQ(pair.GetName(), c.mAnim || c.mChore ? String(c.mName) : String());
    }
}

TEST_F(AnimOrChoreTest, AnEmptyPairIsEmptyAndDescribedAsAChore)
{
    AnimOrChore pair;
    EXPECT_TRUE(pair.IsEmpty());
    EXPECT_FALSE(pair.Load());
    EXPECT_EQ(pair.GetObject(), nullptr);
    // With neither handle set the description is still the chore's and not null, so a caller gets
    // a type even from an empty pair.
    EXPECT_EQ(pair.GetObjectDescription(), GetMetaClassDescription<Chore>());
    EXPECT_EQ(pair.GetLength(), 0.0f);
    EXPECT_EQ(pair.GetName(), "");
}

TEST_F(AnimOrChoreTest, ABothSetPairAnswersFromTheAnimationWhileItLoads)
{
    AnimOrChore pair;
    // Writes the handle members directly, because SetAnimation and SetChore each clear the other
    // handle and could not bring about this state.
    pair.mhAnim = Handle<Animation>(String("idle.anm"));
    pair.mhChore = Handle<Chore>(String("talk.chore"));
    EXPECT_EQ(pair.GetName(), "idle.anm");
    EXPECT_EQ(pair.GetObjectDescription(), GetMetaClassDescription<Animation>());
    EXPECT_EQ(pair.GetObject(), pair.mhAnim.GetObject());
    EXPECT_EQ(pair.GetLength(), 1.5f);

    // This name has no file. The record alone is enough for GetName and IsEmpty to go by the
    // animation, but object, description and length need a loaded object and fall back to the
    // chore, so the length is 3.0 and not 1.5.
    pair.mhAnim = Handle<Animation>(String("gone.anm"));
    EXPECT_EQ(pair.GetName(), "gone.anm");
    EXPECT_FALSE(pair.IsEmpty());
    EXPECT_EQ(pair.GetObjectDescription(), GetMetaClassDescription<Chore>());
    EXPECT_EQ(pair.GetObject(), pair.mhChore.GetObject());
    EXPECT_EQ(pair.GetLength(), 3.0f);

    // The setters, unlike the direct writes above, keep at most one handle set.
    pair.SetAnimation(Handle<Animation>(String("idle.anm")));
    EXPECT_FALSE(pair.mhChore.GetHandleObjectInfo());
    pair.SetChore(Handle<Chore>(String("talk.chore")));
    EXPECT_FALSE(pair.mhAnim.GetHandleObjectInfo());
}

TEST_F(AnimOrChoreTest, LocksStayBalancedThroughCopiesAndClears)
{
    AnimOrChore pair;
    pair.mhAnim = Handle<Animation>(String("idle.anm"));
    pair.mhChore = Handle<Chore>(String("talk.chore"));
    // Separate handles to the same records, so the lock counts can still be read once the pair has
    // dropped its own.
    const Handle<Animation> anim = pair.mhAnim;
    const Handle<Chore> chore = pair.mhChore;
    pair.Lock();
    // A second Lock on a locked pair adds nothing: both counts below are 1, not 2, and one Clear
    // is therefore enough to release them.
    pair.Lock();
    EXPECT_EQ(Locks(anim), 1);
    EXPECT_EQ(Locks(chore), 1);
    {
        AnimOrChore copy(pair);
        AnimOrChore assigned;
        assigned = pair;
        EXPECT_TRUE(copy.IsLocked());
        // A copy of a locked pair is locked in its own right, whether constructed or assigned: one
        // lock each from pair, copy and assigned makes 3.
        EXPECT_EQ(Locks(anim), 3);
        // Assigning an empty, unlocked pair gives back the lock held before, 3 to 2. The end of
        // the scope then destroys the copy and leaves 1.
        assigned = AnimOrChore();
        EXPECT_EQ(Locks(anim), 2);
    }
    EXPECT_EQ(Locks(anim), 1);
    pair.Clear();
    EXPECT_FALSE(pair.IsLocked());
    EXPECT_EQ(Locks(anim), 0);
    EXPECT_EQ(Locks(chore), 0);

    pair.SetChore(chore);
    pair.Lock();
    // Switching a locked pair to the other kind releases the old record and leaves the pair
    // unlocked; the lock does not carry over to the new handle.
    pair.SetAnimation(anim);
    EXPECT_FALSE(pair.IsLocked());
    EXPECT_EQ(Locks(chore), 0);
    {
        AnimOrChore locked;
        locked.SetChore(chore);
        // Leaves the scope while still locked, so the destructor has to give the lock back.
        locked.Lock();
    }
    EXPECT_EQ(Locks(chore), 0);
}

TEST_F(AnimOrChoreTest, TheReflectedOperationsGoByName)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    EXPECT_EQ(type->mFlags & eMetaClass_BuiltInValue, uint32_t(eMetaClass_BuiltInValue));
    ASSERT_TRUE(type->mFirstMember && type->mFirstMember->mNext);
    EXPECT_STREQ(type->mFirstMember->mName, "mhAnim");
    EXPECT_STREQ(type->mFirstMember->mNext->mName, "mhChore");

    AnimOrChore a, b;
    String text("idle.anm");
    ASSERT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    // The cache folds letter case; records of their own keep it.
    b.SetAnimation(
        Handle<Animation>(HandleObjectInfo::Create("IDLE.anm", GetMetaClassDescription<Animation>(), nullptr)));
    // Equivalence goes by the name with its letter case, so "idle.anm" and "IDLE.anm" differ even
    // though both are animations.
    EquivalenceRequest request;
    request.mpOther = &b;
    PerformMetaOperation(&a, type, nullptr, eMetaOpEquivalence, nullptr, &request);
    EXPECT_FALSE(request.mbEqual);
    b.SetName("idle.anm");
    PerformMetaOperation(&a, type, nullptr, eMetaOpEquivalence, nullptr, &request);
    EXPECT_TRUE(request.mbEqual);
    String out;
    PerformMetaOperation(&a, type, nullptr, eMetaOpToString, nullptr, &out);
    EXPECT_EQ(out, "idle.anm");

    // Converting from a chore handle replaces the animation that the string operation set, just as
    // SetChore would.
    const Handle<Chore> chore(String("talk.chore"));
    ConvertFromInfo from{&chore, GetMetaClassDescription<Handle<Chore>>()};
    ASSERT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpConvertFrom, nullptr, &from), eMetaOp_Succeed);
    EXPECT_EQ(a.GetName(), "talk.chore");
    EXPECT_FALSE(a.mhAnim.GetHandleObjectInfo());
    // A source that is neither kind of handle is answered with "not implemented", which a caller
    // can tell apart from a failed conversion.
    const float number = 1.0f;
    ConvertFromInfo other{&number, GetMetaClassDescription<float>()};
    EXPECT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpConvertFrom, nullptr, &other), eMetaOp_NotImplemented);
    float time = 0.0f;
    EXPECT_EQ(PerformMetaOperation(&a, type, nullptr, eMetaOpPreloadAtTime, nullptr, &time), eMetaOp_Fail);
}

TEST_F(AnimOrChoreTest, AFailedDependencyLoadSaysSoWithTheName)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    AnimOrChore pair;
    // An empty pair has nothing to load, and that counts as success.
    EXPECT_EQ(PerformMetaOperation(&pair, type, nullptr, eMetaOpLoadDependentResources, nullptr, nullptr),
              eMetaOp_Succeed);
    pair.SetName("talk.chore");
    EXPECT_EQ(PerformMetaOperation(&pair, type, nullptr, eMetaOpLoadDependentResources, nullptr, nullptr),
              eMetaOp_Succeed);
    pair.SetName("missing.anm");
    // Anything printed while the name was set is dropped, so the expected line must come from the
    // operation itself.
    mCapture.Clear();
    EXPECT_EQ(PerformMetaOperation(&pair, type, nullptr, eMetaOpLoadDependentResources, nullptr, nullptr),
              eMetaOp_Fail);
    EXPECT_THAT(Texts(), Contains("\"missing.anm\": Failed to load all dependant resources."));
}

TEST_F(AnimOrChoreTest, ScriptsSeeTheRecordInUseAndSetTheMatchingHandle)
{
    // Taken before the install and compared at the end, to show that uninstalling leaves the same
    // seam in place. The calls in between ask Get() afresh instead of using this reference.
    AnimationSeam& seam = AnimationSeam::Get();
    InstallAnimation();
    EXPECT_EQ(AnimationSeam::Get().GetAnimOrChoreDescription(), GetMetaClassDescription<AnimOrChore>());
    AnimOrChore pair;
    const Handle<Animation> anim(String("idle.anm"));
    const Handle<Chore> chore(String("talk.chore"));
    EXPECT_TRUE(AnimationSeam::Get().AnimOrChoreSetFromRecord(&pair, anim.GetHandleObjectInfo()));
    EXPECT_EQ(AnimationSeam::Get().AnimOrChoreGetRecord(&pair), anim.GetHandleObjectInfo());
    EXPECT_TRUE(AnimationSeam::Get().AnimOrChoreSetFromRecord(&pair, chore.GetHandleObjectInfo()));
    EXPECT_EQ(AnimationSeam::Get().AnimOrChoreGetRecord(&pair), chore.GetHandleObjectInfo());
    // A record of a third type is refused, and the pair keeps the chore it had.
    const Handle<Skeleton> other(String("body.skl"));
    EXPECT_FALSE(AnimationSeam::Get().AnimOrChoreSetFromRecord(&pair, other.GetHandleObjectInfo()));
    EXPECT_EQ(pair.GetName(), "talk.chore");
    // The handle is set but its object cannot load, so scripts see no record at all.
    pair.SetName("gone.chore");
    EXPECT_EQ(AnimationSeam::Get().AnimOrChoreGetRecord(&pair), nullptr);
    UninstallAnimation();
    EXPECT_EQ(&AnimationSeam::Get(), &seam);
}

TEST_F(AnimOrChoreTest, KeysAndComputedValuesSwitchAtHalfway)
{
    KeyframedValue<AnimOrChore> curve;
    auto* first = curve.mSamples.AddDefault();
    first->mValue.SetName("idle.anm");
    auto* second = curve.mSamples.AddDefault();
    second->mTime = 1.0f;
    second->mValue.SetName("talk.chore");
    // Needed once the key times are final, since each sample stores the reciprocal of the time to
    // the next one.
    curve.UpdateRecipTimes();
    ComputedValue<AnimOrChore> out;
    // Handles cannot be mixed, so the value switches between the keys at 0 and 1: 0.4 still gives
    // the first, and exactly 0.5 already gives the second.
    curve.ComputeValue(&out, 0.4f, nullptr);
    EXPECT_EQ(out.mValue.GetName(), "idle.anm");
    curve.ComputeValue(&out, 0.5f, nullptr);
    EXPECT_EQ(out.mValue.GetName(), "talk.chore");

    ComputedValueBase* computed = CreateComputedValue(GetMetaClassDescription<AnimOrChore>());
    ASSERT_NE(computed, nullptr);
    // The created value belongs to the caller.
    delete computed;
    AnimOrChore acc;
    ComputedValue<AnimOrChore> value;
    value.mValue.SetName("idle.anm");
    value.mContribution = 0.4f;
    // A contribution of 0.4 is under one half and leaves the accumulator untouched; 0.5 below is
    // enough to replace it.
    ComputedValueRules<AnimOrChore>::Blend(acc, value, 1.0f);
    EXPECT_EQ(acc.GetName(), "");
    value.mContribution = 0.5f;
    ComputedValueRules<AnimOrChore>::Blend(acc, value, 1.0f);
    EXPECT_EQ(acc.GetName(), "idle.anm");
}

} // namespace
} // namespace chore_test
