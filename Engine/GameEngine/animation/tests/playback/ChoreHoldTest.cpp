#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "animation/chores/ChoreHold.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/tests/playback/ChoreInstTestSupport.h"

namespace chore_playback_test {
namespace {

// Calls its function each time it is called.
class Probe : public FunctionBase {
public:
    explicit Probe(std::function<void()> call) : mCall(std::move(call)) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override { mCall(); }

private:
    std::function<void()> mCall;
};

// Takes every free block of a pool that may not grow: its next allocation
// answers null, as a pool the heap cannot feed does.
class PoolRunDry {
public:
    explicit PoolRunDry(BlockPool& pool) : mPool(pool)
    {
        pool.SetChunkLimit(pool.GetChunkCount());
        while (void* block = pool.Alloc())
            mBlocks.push_back(block);
    }
    ~PoolRunDry() { Refill(); }
    PoolRunDry(const PoolRunDry&) = delete;
    PoolRunDry& operator=(const PoolRunDry&) = delete;

    void Refill()
    {
        for (void* block : mBlocks)
            mPool.Free(block);
        mBlocks.clear();
        mPool.SetChunkLimit(0);
    }

private:
    BlockPool& mPool;
    std::vector<void*> mBlocks;
};

int EntryCount(const AnimationValueInterfaceBase* value)
{
    auto* mixer = AnimationMixerBase::FromValue(const_cast<AnimationValueInterfaceBase*>(value));
    return mixer ? mixer->mActiveValues.GetCount() + mixer->mInactiveValues.GetCount() : 0;
}

// "held.chore": one resource on "hero" playing "wave.anm", whose control
// animation also drives the agent's "Glow" property (a float of kind 5).
class ChoreHoldTest : public ChoreInstTest {
protected:
    void SetUp() override
    {
        ChoreInstTest::SetUp();
        SceneWith({"hero"});
        AddAnimation("wave.anm", {Bone("spine", Transform())});
        mpChore = AddChore("held.chore");
        ChoreResource& r = AddResource(*mpChore, "hero", "wave.anm");
        r.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(Glow(0.5f)));
    }

    static AnimationValueInterfaceBase* Glow(float sample, const char* name = "Glow")
    {
        auto* value = new FakeValue<float>(sample);
        value->mName = Symbol(name);
        value->SetValueKind(5);
        return value;
    }

    Chore* mpChore = nullptr;
};

// The hold counts and locks once per holder, and lets go once.
TEST_F(ChoreHoldTest, AHoldCountsAndLocksOncePerHolder)
{
    HandleObjectInfo* record = mpChore->GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t locks = record->mLockCount;
    {
        ChoreHold a;
        ChoreHold b;
        a.Hold(mpChore);
        a.Hold(mpChore);
        EXPECT_TRUE(mpChore->IsHeldByPlayback());
        EXPECT_EQ(record->mLockCount, locks + 1) << "the same chore again changes nothing";
        b.Hold(mpChore);
        EXPECT_EQ(record->mLockCount, locks + 2);
        a.Release();
        a.Release();
        EXPECT_TRUE(mpChore->IsHeldByPlayback()) << "b still holds";
        b.Hold(nullptr);
        EXPECT_FALSE(mpChore->IsHeldByPlayback());
        b.Hold(mpChore);
    }
    EXPECT_FALSE(mpChore->IsHeldByPlayback()) << "a hold that goes lets go";
    EXPECT_EQ(record->mLockCount, locks);
}

// From its binding to its completion, stopped and at its end included, a
// playback holds its chore; once completed it holds none of its curves, so
// one removed then is never read again, not even as the playback goes.
TEST_F(ChoreHoldTest, APlaybackHoldsItsChoreUntilItCompletesThenReadsNothingOfIt)
{
    EXPECT_FALSE(mpChore->IsHeldByPlayback());
    std::vector<bool> heldAtEnd;
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        ChoreInst* inst = mpChore->CreatePlayback(0, nullptr, controller, false);
        ASSERT_NE(inst, nullptr);
        ChoreAgentInst* agentInst = inst->GetFirstAgentInst();
        ASSERT_NE(agentInst, nullptr);
        EXPECT_TRUE(mpChore->IsHeldByPlayback()) << "bound, not yet played";
        controller->mEndCallbacks.Add(new Probe([&] { heldAtEnd.push_back(mpChore->IsHeldByPlayback()); }));
        controller->Play();
        Frame();
        controller->Stop();
        EXPECT_TRUE(mpChore->IsHeldByPlayback()) << "stopped";
        controller->Play();
        int bound = 0;
        for (const Ptr<AnimationValueInterfaceBase>& mixer : agentInst->mValues)
            bound += EntryCount(mixer.get());
        EXPECT_EQ(bound, 2) << "the pose and the glow";
        for (int i = 0; i < 12; ++i)
            Frame();
        ASSERT_NE(controller->mFlags & PlaybackController::eDone, 0u);
        EXPECT_FALSE(mpChore->IsHeldByPlayback());
        EXPECT_FALSE(agentInst->HoldsChore());
        for (const Ptr<AnimationValueInterfaceBase>& mixer : agentInst->mValues)
            EXPECT_EQ(EntryCount(mixer.get()), 0) << "its mixers stay, empty";
        Animation& control = mpChore->GetResource(0)->GetControlAnimation();
        control.RemoveValue(control.FindValue(Symbol("Glow")));
    }
    // The controller goes, and with it the playback and its mixers.
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart);
    EXPECT_EQ(heldAtEnd, std::vector<bool>{true}) << "its end callbacks run before it completes";
}

// A curve removed while the chore plays (a script's edit, from a waiter
// woken at its end too) stays while the playback reads it and goes once it
// is over, once however often it was asked; with nothing playing it goes at
// once.
TEST_F(ChoreHoldTest, ACurveRemovedWhileTheChorePlaysGoesWhenThePlaybackIsOver)
{
    Animation& control = mpChore->GetResource(0)->GetControlAnimation();
    const Ptr<AnimationValueInterfaceBase> glow = control.FindValue(Symbol("Glow"));
    ASSERT_TRUE(glow);
    const int values = control.mValues.GetSize();
    std::vector<int> atEnd;
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        ASSERT_NE(mpChore->CreatePlayback(0, nullptr, controller, false), nullptr);
        controller->mEndCallbacks.Add(new Probe([&] {
            mpChore->RemoveControlValue(glow);
            atEnd.push_back(control.mValues.GetSize());
        }));
        controller->Play();
        mpChore->RemoveControlValue(glow);
        mpChore->RemoveControlValue(Ptr<AnimationValueInterfaceBase>());
        EXPECT_EQ(control.FindValue(Symbol("Glow")), glow) << "still read";
        for (int i = 0; i < 12; ++i)
            Frame();
        ASSERT_NE(controller->mFlags & PlaybackController::eDone, 0u);
        EXPECT_EQ(control.FindValue(Symbol("Glow")).get(), nullptr) << "gone once the playback is over";
        EXPECT_EQ(control.mValues.GetSize(), values - 1);
    }
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(atEnd, std::vector<int>{values}) << "asked for again from its end, it still waited";
    const Ptr<AnimationValueInterfaceBase> time = control.FindValue(Symbol("time"));
    ASSERT_TRUE(time);
    mpChore->RemoveControlValue(time);
    EXPECT_EQ(control.FindValue(Symbol("time")).get(), nullptr) << "not held: at once";
}

// Paused on its end, a playback still shows its last frame: it holds the
// chore until it is ended; a nested chore is held as long as its parent.
TEST_F(ChoreHoldTest, AChorePausedAtItsEndAndTheChoresItNestsStayHeld)
{
    mpChore->mFlags.mFlags |= Chore::eChoreEndPause;
    Chore* outer = AddChore("outer.chore");
    AddResource(*outer, "hero", "held.chore");
    Ptr<PlaybackController> controller = NewController();
    ASSERT_NE(outer->CreatePlayback(0, nullptr, controller, false), nullptr);
    EXPECT_TRUE(outer->IsHeldByPlayback());
    EXPECT_TRUE(mpChore->IsHeldByPlayback()) << "nested";
    Ptr<PlaybackController> own = NewController();
    ASSERT_NE(mpChore->CreatePlayback(0, nullptr, own, false), nullptr);
    own->Play();
    controller->Play();
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_FALSE(outer->IsHeldByPlayback());
    EXPECT_TRUE(mpChore->IsHeldByPlayback()) << "its own playback holds its last frame";
    own->End();
    EXPECT_FALSE(mpChore->IsHeldByPlayback());
}

// A value that no mixer takes (the entries' pool has run dry) is not bound:
// BindValues answers false and frees what it made for the value (a blocking
// wrap, a new mixer, a weight entry); with the pool fed again it binds.
TEST_F(ChoreHoldTest, AValueTheMixersCannotTakeIsNotBoundAndWhatWasMadeForItIsFreed)
{
    ChoreResource& r = *mpChore->GetResource(0);
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = mpChore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    ChoreAgentInst* agentInst = inst->GetFirstAgentInst();
    Ptr<PlaybackController> sub(SubController(*controller, "wave.anm"));
    ASSERT_TRUE(sub);
    auto* reference = new FakeValue<Transform>(Transform());
    reference->mName = Symbol("absoluteNode");
    reference->SetValueKind(ChoreAgentInst::kKindBlockingReference);

    struct Case {
        const char* what;
        std::function<AnimationValueInterfaceBase*()> make;
        bool blocking;
        bool grouped;
    };
    const Case cases[] = {
        {"a value of a new mixer", [] { return Glow(1.0f, "Fresh"); }, false, false},
        {"a value of a mixer there", [] { return Glow(1.0f); }, false, false},
        {"root motion wrapped for its blocking reference",
         [] {
             auto* place = new FakeValue<Transform>(Transform());
             place->mName = Symbol("absoluteNode");
             place->SetValueKind(ChoreAgentInst::kKindPlacement);
             return static_cast<AnimationValueInterfaceBase*>(place);
         },
         true, false},
        {"a bone weighted by its resource group", [] { return Bone("root", Transform()); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        agentInst->SetCurrentResource(&r, sub.get());
        agentInst->SetBlockingReference(c.blocking ? reference : nullptr, nullptr);
        r.mResourceGroupInclude.clear();
        if (c.grouped)
            r.mResourceGroupInclude[String("upper")] = 1.0f;
        AnimationValueInterfaceBase* value = c.make();
        const int mixers = agentInst->mValues.GetSize();
        const int weights = agentInst->GetWeightEntries().GetCount();
        const int callbacks = sub->mCompletionCallbacks.GetCount();
        {
            PoolRunDry dry(TypeBlockPool<AnimationMixerValueInfo>::Get());
            EXPECT_FALSE(agentInst->BindValues(sub.get(), value));
        }
        EXPECT_EQ(agentInst->mValues.GetSize(), mixers) << "no mixer left for it";
        EXPECT_EQ(agentInst->GetWeightEntries().GetCount(), weights);
        EXPECT_EQ(sub->mCompletionCallbacks.GetCount(), callbacks) << "no wrap left hooked";
        EXPECT_TRUE(agentInst->BindValues(sub.get(), value)) << "fed again";
        agentInst->SetBlockingReference(nullptr, nullptr);
        agentInst->SetCurrentResource(nullptr, nullptr);
        // The mixer keeps pointing at it: it goes with the chore's values.
        r.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
    }
    r.mResourceGroupInclude.clear();
    r.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(reference));
}

// A whole playback bound while the entries' pool is dry keeps no mixer and
// no compound pose; it plays (nothing) to its end.
TEST_F(ChoreHoldTest, APlaybackBoundWithoutMixerEntriesKeepsNothingAndPlaysToItsEnd)
{
    const std::vector<size_t> poolsAtStart = PoolBytes();
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        {
            PoolRunDry dry(TypeBlockPool<AnimationMixerValueInfo>::Get());
            ChoreInst* inst = mpChore->CreatePlayback(0, nullptr, controller, false);
            ASSERT_NE(inst, nullptr);
            EXPECT_EQ(inst->GetFirstAgentInst()->mValues.GetSize(), 0);
        }
        controller->Play();
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_NE(controller->mFlags & PlaybackController::eDone, 0u);
    }
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PoolBytes(), poolsAtStart);
}

} // namespace
} // namespace chore_playback_test
