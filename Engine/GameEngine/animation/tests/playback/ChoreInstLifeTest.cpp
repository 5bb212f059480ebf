/*
 * Follows chore playbacks to their end and past it: what completion changes, logs and releases,
 * and what happens when a callback deletes or replaces a playback while a frame is being updated.
 * Memory checks take the pool sizes once the chore exists, play inside a block so that the
 * controllers are let go, call DeleteUnreferenced and then compare. For the callback tests a short
 * trigger controller ends inside a frame and so runs the callback in the middle of the update. The
 * last two tests never play; they read the mixers and weights that creating the playback has set
 * up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animation/tests/playback/ChoreInstTestSupport.h"
#include "scene/nodes/Node.h"

namespace chore_playback_test {
namespace {

// A chore of one resource on "hero", in the cache; played to its end.
class ChoreCompletionTest : public ChoreInstTest {
protected:
    Chore* OneResourceChore(const char* name = "done.chore")
    {
        // Chores made here share one animation, so a test can make two of them without adding it
        // twice.
        if (!Cache().FindObject(String("wave.anm")))
            AddAnimation("wave.anm", {Bone("spine", Transform())});
        Chore* chore = AddChore(name);
        AddResource(*chore, "hero", "wave.anm");
        return chore;
    }
    // Plays the controller past its end and through its completion.
    static void PlayThrough(PlaybackController& controller)
    {
        // Twelve steps of 0.25 make 3 seconds against a chore length of 2, which leaves frames for
        // the start and for the completion after the end.
        controller.Play();
        for (int i = 0; i < 12; ++i)
            Frame(0.25f);
    }
};

TEST_F(ChoreCompletionTest, CompletionRaisesTheRenderHoldOnlyAndLeavesTheListAndEveryPool)
{
    SceneWith({"hero"});
    const int controllersAtStart = PlaybackController::GetCount();
    Chore* chore = OneResourceChore();
    chore->mRenderDelay = 3;
    // Taken with the chore already in place, so that only what the playback itself allocates can
    // make a difference.
    const std::vector<size_t> poolsAtStart = PoolBytes();
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart + 1);
        // A hold below the chore's delay of 3: completion raises 1 to 3. The second half starts
        // from 5, which is above 3 and stays.
        ObjCacheMgr::HoldFrameRender(1);
        mCapture.Clear();
        PlayThrough(*controller);
        EXPECT_NE(controller->mFlags & PlaybackController::eDone, 0u);
        EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 3);
        EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart) << "a completed playback leaves the list";
        // The chore has no flag for resetting the cameras, so completion logs nothing.
        EXPECT_EQ(Texts(), std::vector<std::string>{});
    }
    // Deletes the controller that the block above let go of; its memory would otherwise still
    // count in the pools.
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PlaybackController::GetCount(), controllersAtStart);
    EXPECT_EQ(PoolBytes(), poolsAtStart);

    // A larger hold stays as it is.
    ObjCacheMgr::HoldFrameRender(5);
    // The same chore plays a second time on a fresh controller, as its first playback left the
    // list.
    Ptr<PlaybackController> again(PlaybackController::Create());
    ASSERT_NE(chore->CreatePlayback(0, nullptr, again, false), nullptr);
    PlayThrough(*again);
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 5);
}

TEST_F(ChoreCompletionTest, AfterCompletionUpdateAllNoLongerVisitsTheInstance)
{
    SceneWith({"hero"});
    Chore* chore = OneResourceChore();
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    PlayThrough(*controller);
    ASSERT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart);
    // The controller still exists (the test holds it) and plays again, but the
    // finished playback is not driven any more.
    controller->Play();
    Frame();
    Frame();
    for (ChoreInst* listed = ChoreInst::GetFirst(); listed; listed = ChoreInst::GetNext(listed))
        EXPECT_NE(listed, inst);
    // The instance hangs on the controller as object data, so it can still be read while the test
    // holds the controller. Completion has cut its link back, which is why the new Play does not
    // reach it.
    EXPECT_EQ(inst->mpController.get(), nullptr);
}

TEST_F(ChoreCompletionTest, TheChoresFlagResetsTheNavigationCamerasWithItsLine)
{
    SceneWith({"hero"});
    Chore* chore = OneResourceChore();
    chore->mFlags.mFlags |= Chore::eChoreResetsNavCams;
    Ptr<PlaybackController> controller = NewController();
    ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
    // Cleared after the playback is created, so the one line compared below comes from playing and
    // completing.
    mCapture.Clear();
    PlayThrough(*controller);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"ChoreInst::PlaybackCompleted: \"done.chore\" is reseting nav cameras..."});
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 1);
}

TEST_F(ChoreCompletionTest, EndPauseComesFromTheChoresFlagAlone)
{
    SceneWith({"hero"});
    Chore* plain = OneResourceChore("plain.chore");
    Ptr<PlaybackController> a = NewController();
    // Set beforehand to show that creation clears the flag when the chore lacks it. The second
    // controller shows the reverse: it starts without the test setting the flag and gains it from
    // the chore. A caller's own setting therefore does not survive CreatePlayback.
    a->mFlags |= PlaybackController::eEndPause;
    ASSERT_NE(plain->CreatePlayback(0, nullptr, a, false), nullptr);
    EXPECT_EQ(a->mFlags & PlaybackController::eEndPause, 0u);

    Chore* pausing = OneResourceChore("pausing.chore");
    pausing->mFlags.mFlags |= Chore::eChoreEndPause;
    Ptr<PlaybackController> b = NewController();
    ASSERT_NE(pausing->CreatePlayback(0, nullptr, b, false), nullptr);
    EXPECT_NE(b->mFlags & PlaybackController::eEndPause, 0u);
}

// An end callback that deletes a chore's playback from its controller, as a
// script could while the frame update runs.
class DeletePlayback : public FunctionBase {
public:
    // Despite its name, mpChore holds the controller that the playback hangs on, not a chore.
    explicit DeletePlayback(const Ptr<PlaybackController>& chore) : mpChore(chore) {}
    // Equal by identity: two callbacks for the same controller still count as different ones.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override
    {
        // The playback is object data of its controller, so removing that data deletes it. The
        // controller itself lives on, as the test still holds it.
        if (mpChore)
            mpChore->RemoveObjData<ChoreInst>(Symbol());
        // Makes a second call do nothing and gives up the callback's share in the controller.
        mpChore = nullptr;
    }

private:
    Ptr<PlaybackController> mpChore;
};

TEST_F(ChoreCompletionTest, APlaybackDeletedWhileTheFrameUpdateRunsEndsItsControllerSafely)
{
    SceneWith({"hero"});
    Chore* chore = OneResourceChore();
    const int controllersAtStart = PlaybackController::GetCount();
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        ASSERT_NE(chore->CreatePlayback(0, nullptr, controller, false), nullptr);
        controller->Play();
        // Starts the chore first, so that it is in mid-play when the trigger ends.
        Frame();
        Ptr<PlaybackController> trigger(PlaybackController::Create());
        trigger->mEndCallbacks.Add(new DeletePlayback(controller));
        // Shorter than one frame step, so a single step carries the trigger past its end.
        trigger->SetLength(0.1f);
        trigger->Play();
        // Started, past its end, then its end callbacks run inside the update.
        Frame();
        Frame();
        Frame();
        EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart);
        // Only about four frames have run, far short of the chore's 2 seconds, so the controller
        // is done because its playback was deleted and not because its time ran out.
        EXPECT_NE(controller->mFlags & PlaybackController::eDone, 0u);
    }
    Frame();
    Frame();
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PlaybackController::GetCount(), controllersAtStart);
}

// An end callback that deletes a chore's playback and plays the chore again
// on another controller, as a script could while the frame update runs.
class ReplacePlayback : public FunctionBase {
public:
    // The chore is kept by reference and has to outlive the callback; both controllers are held.
    ReplacePlayback(const Ptr<PlaybackController>& from, const Ptr<PlaybackController>& to, Chore& chore)
        : mpFrom(from), mpTo(to), mChore(chore)
    {
    }
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override
    {
        // An empty mpFrom marks the replacement as done, so a repeated call neither removes nor
        // creates anything.
        if (!mpFrom)
            return;
        // Removal comes before creation, so the old playback's value block is free when the new
        // one asks for memory. In the other order both would exist at once and the block could not
        // be reused.
        mpFrom->RemoveObjData<ChoreInst>(Symbol());
        mpFrom = nullptr;
        mpMade = mChore.CreatePlayback(0, nullptr, mpTo, false);
    }
    // Lets the test reach the new playback; stays null until the callback has run.
    ChoreInst* mpMade = nullptr;

private:
    Ptr<PlaybackController> mpFrom;
    Ptr<PlaybackController> mpTo;
    Chore& mChore;
};

// The bone values of the playing agent instance's one pose mixer.
std::vector<Symbol> PoseBones(ChoreAgentInst& agentInst)
{
    // Stays empty unless the instance has exactly one value, so callers check the size before they
    // trust a comparison.
    std::vector<Symbol> bones;
    if (agentInst.mValues.GetSize() != 1)
        return bones;
    AnimationMixerBase* mixer = AnimationMixerBase::FromValue(agentInst.mValues[0].get());
    // Both lists are searched, as the bones are wanted whether or not the pose is active at the
    // moment. Without a mixer both pointers are null and the loops fall through. An entry that has
    // lost its value adds an empty Symbol, so the count still matches the entries and the gap
    // shows up in the comparison.
    for (LinkedList<AnimationMixerValueInfo, 0>* list :
         {mixer ? &mixer->mActiveValues : nullptr, mixer ? &mixer->mInactiveValues : nullptr})
        for (AnimationMixerValueInfo* e = list ? list->GetHead() : nullptr; e;
             e = LinkedList<AnimationMixerValueInfo, 0>::Next(e))
            if (auto* compound = dynamic_cast<SkeletonPoseCompoundValue*>(e->mpValue))
                for (const SkeletonPoseCompoundValue::Entry& entry : compound->GetEntries())
                    bones.push_back(entry.mpValue ? entry.mpValue->mName : Symbol());
    return bones;
}

TEST_F(ChoreCompletionTest, APlaybackReplacedFromAnEndCallbackHandsItsValueArrayToTheNewOneWhole)
{
    SceneWith({"hero"});
    AddAnimation("reach.anm", {Bone("root", Transform()), Bone("spine", Transform()), Bone("arm", Transform())});
    Chore* chore = AddChore("reach.chore");
    AddResource(*chore, "hero", "reach.anm");
    const std::vector<size_t> poolsAtStart = PoolBytes();
    {
        Ptr<PlaybackController> first = NewController();
        ChoreInst* inst = chore->CreatePlayback(0, nullptr, first, false);
        ASSERT_NE(inst, nullptr);
        const std::vector<Symbol> bones = PoseBones(*inst->GetFirstAgentInst());
        ASSERT_EQ(bones.size(), 3u);
        // Kept as a bare address to compare later; the first playback has given the block up by
        // then, so it must not be read through this pointer.
        const void* block = inst->GetFirstAgentInst()->mValues.mpStorage;
        first->Play();
        Frame();

        Ptr<PlaybackController> second = NewController();
        Ptr<PlaybackController> trigger(PlaybackController::Create());
        // The plain pointer stays good for reading mpMade below because the trigger, which has the
        // callback in its list, lives to the end of the block.
        auto* replace = new ReplacePlayback(first, second, *chore);
        trigger->mEndCallbacks.Add(replace);
        trigger->SetLength(0.1f);
        trigger->Play();
        // Started, past its end, then its end callbacks run inside the update.
        Frame();
        Frame();
        Frame();
        ASSERT_NE(replace->mpMade, nullptr);
        ChoreAgentInst* made = replace->mpMade->GetFirstAgentInst();
        ASSERT_NE(made, nullptr);
        // The block the first playback let go of, its values those of the new one.
        EXPECT_EQ(made->mValues.mpStorage, block);
        // The same address alone could hide leftovers of the old playback. Three bones with the
        // same names in the same order show that the new values were written in full.
        EXPECT_EQ(PoseBones(*made), bones);
        second->Play();
        for (int i = 0; i < 12; ++i)
            Frame(0.25f);
        EXPECT_NE(second->mFlags & PlaybackController::eDone, 0u);
        EXPECT_EQ(ChoreInst::GetCount(), mChoreInstsAtStart);
    }
    // The fixture also holds the controllers from NewController. Until it lets go,
    // DeleteUnreferenced cannot delete them and the pools would not match.
    mControllers.clear();
    Frame();
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PoolBytes(), poolsAtStart);
}

// The resource-group weights of bones: "body.skl" has root {upper 0.5},
// spine {lower 1}, arm {upper 2}; the resource includes {upper 1}.
TEST_F(ChoreInstTest, ResourceGroupsWeightBonesInProportionOrLeaveThemOut)
{
    SceneWith({"hero"});
    AddAnimation("wave.anm", {Bone("spine", Transform())});
    Chore* chore = AddChore("groups.chore");
    ChoreResource& r = AddResource(*chore, "hero", "wave.anm");
    // Set before the playback is created, since the pose is weighted while it is bound.
    r.mResourceGroupInclude[String("upper")] = 1.0f;
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    ChoreAgentInst* agentInst = inst->GetFirstAgentInst();
    ASSERT_NE(agentInst, nullptr);
    // The pose of the animation: one weight per bone, clamped.
    ASSERT_EQ(agentInst->GetWeightEntries().GetCount(), 1);
    const DCArray<float>& pose = agentInst->GetWeightEntries().GetHead()->mWeights;
    ASSERT_EQ(pose.GetSize(), 3);
    // A bone's weight is the included weight times its own: root 1 * 0.5 = 0.5, spine 0 because
    // "lower" is not included, arm 1 * 2 = 2, clamped to 1.
    EXPECT_FLOAT_EQ(pose[0], 0.5f);
    EXPECT_FLOAT_EQ(pose[1], 0.0f);
    EXPECT_FLOAT_EQ(pose[2], 1.0f);

    // Single bone values bound directly.
    Ptr<PlaybackController> sub(SubController(*controller, "wave.anm"));
    ASSERT_TRUE(sub);
    // BindValues is called directly here, so the test has to say which resource and controller the
    // values belong to. The call with nulls at the end takes that back.
    agentInst->SetCurrentResource(&r, sub.get());
    // mEntries is the running total of weight entries, which starts at 1 for the pose above.
    struct Case {
        const char* mBone;
        bool mBound;
        int mEntries;
    };
    // Root binds at 0.5 and adds an entry, giving 2. Spine is left out, so its value is refused.
    // Arm binds at the full weight of 1 and needs no entry, so the total stays 2.
    for (const Case& c : {Case{"root", true, 2}, Case{"spine", false, 2}, Case{"arm", true, 2}}) {
        SCOPED_TRACE(c.mBone);
        auto* value = static_cast<AnimationValueInterfaceBase*>(Bone(c.mBone, Transform()));
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        EXPECT_EQ(agentInst->BindValues(sub.get(), value), c.mBound);
        EXPECT_EQ(agentInst->GetWeightEntries().GetCount(), c.mEntries);
        // A bound value belongs to the mixer through the flag set above; a refused one still
        // belongs to the test.
        if (!c.mBound)
            delete value;
    }
    // The last entry is still root's, which confirms that arm added none.
    EXPECT_FLOAT_EQ(agentInst->GetWeightEntries().GetTail()->mWeights[0], 0.5f);
    agentInst->SetCurrentResource(nullptr, nullptr);
}

TEST_F(ChoreInstTest, BlockingWrapsRootMotionOnlyWithAReference)
{
    SceneWith({"hero"});
    Chore* chore = AddChore("walk.chore");
    // Two resources on one agent, each with a placement value of the same name, so they meet in
    // one mixer and differ only in the reference.
    for (const char* name : {"ref.anm", "plain.anm"}) {
        auto* place = new FakeValue<Transform>(Transform(Quaternion(), Vector3(1.0f, 0.0f, 0.0f)));
        place->mName = Symbol("absoluteNode");
        place->SetValueKind(ChoreAgentInst::kKindPlacement);
        AddAnimation(name, {place});
        ChoreResource& r = AddResource(*chore, "hero", name);
        if (std::string(name) == "ref.anm") {
            auto* reference = new FakeValue<Transform>(Transform(Quaternion(), Vector3(0.0f, 0.0f, 5.0f)));
            // The reference bears the name of the value it applies to and sits in the resource's
            // control animation, not in the animation itself.
            reference->mName = Symbol("absoluteNode");
            reference->SetValueKind(ChoreAgentInst::kKindBlockingReference);
            r.GetControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(reference));
        }
    }
    Ptr<PlaybackController> controller = NewController();
    ChoreInst* inst = chore->CreatePlayback(0, nullptr, controller, false);
    ASSERT_NE(inst, nullptr);
    ChoreAgentInst* agentInst = inst->GetFirstAgentInst();
    ASSERT_EQ(agentInst->mValues.GetSize(), 1) << "both share one mixer";
    auto* mixer = AnimationMixerBase::FromValue(agentInst->mValues[0].get());
    ASSERT_NE(mixer, nullptr);
    int wrapped = 0;
    int plain = 0;
    // Nothing has been played, so both lists are counted and the result does not depend on which
    // one holds the values.
    for (LinkedList<AnimationMixerValueInfo, 0>* list : {&mixer->mActiveValues, &mixer->mInactiveValues})
        for (AnimationMixerValueInfo* e = list->GetHead(); e; e = LinkedList<AnimationMixerValueInfo, 0>::Next(e))
            (dynamic_cast<BlockingValue*>(e->mpValue) ? wrapped : plain)++;
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(plain, 1);
}

} // namespace
} // namespace chore_playback_test
