#pragma once

#include <cstdint>

#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreHold.h"
#include "animation/resource/Animation.h"
#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"

class Agent;
class AnimationMixerBase;
class AnimationValueInterfaceBase;
class ChoreInst;
class ChoreResource;
class PlaybackController;
class Skeleton;

// What one playing chore does to one agent: an Animation whose values are
// mixers, one per target. Each enabled resource of the chore agent plays on
// a driven child controller of the chore's controller and adds its values to
// those mixers with it; the resource's control curves set that
// sub-controller's time, contribution and additive mix every frame. The
// agent's animation manager applies the instance like any animation.
//
// Owned by its chore instance; owns its mixers, curve entries and weight
// arrays. Main thread only.
class ChoreAgentInst : public Animation, public ListNode<ChoreAgentInst, 0> {
public:
    static constexpr TypePoolCounts kBlockPool = {"ChoreAgentInst", 64, 64};

    // A control curve and the sub-controller it drives.
    struct SyncValue : ListNode<SyncValue, 0> {
        static constexpr TypePoolCounts kBlockPool = {"SyncValue", 128, 128};
        Ptr<PlaybackController> mpController;
        AnimationValueInterfaceBase* mpCurve = nullptr; // the resource's
    };
    // The resource-group weights of one bound value (one, or one per bone).
    struct ResourceGroupEntry : ListNode<ResourceGroupEntry, 0> {
        static constexpr TypePoolCounts kBlockPool = {"ResourceGroupEntry", 64, 64};
        DCArray<float> mWeights;
    };
    using SyncList = LinkedList<SyncValue, 0>;
    using WeightList = LinkedList<ResourceGroupEntry, 0>;

    // Value kinds binding tells apart.
    static constexpr int kKindTime = 1;
    static constexpr int kKindContribution = 2;
    static constexpr int kKindBone = 3;
    static constexpr int kKindPlacement = 4;
    static constexpr int kKindBlockingReference = 7;
    static constexpr int kKindPose = 8;
    static constexpr int kFirstMeshKind = 0x40;
    static constexpr int kLastMeshKind = 0x60;
    // Bits of a chore agent's flags binding reads.
    static constexpr uint32_t eAgentBindAlways = 0x2;

    ChoreAgentInst();
    // Empties the lists, unhooks the controller and lets go of everything it
    // holds; the mixers go with the Animation part.
    ~ChoreAgentInst() override;

    // Stores both, keeps its own copy of the chore agent's attachment, and
    // holds the chore agent's chore (ChoreHold) until the completion; a
    // camera agent gets a camera layer named after the chore, a skeleton
    // agent's skeleton is kept loaded. Once bound (Chore::CreateAgentInst)
    // the instance reads nothing of the chore agent: the chore may lose it
    // while the instance plays on.
    void Init(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent);
    // Binds one value of the resource being bound with its sub-controller;
    // false when the value is refused or its target is not in the resource's
    // groups.
    bool BindValues(PlaybackController* subController, AnimationValueInterfaceBase* value);
    // Moves the instance's callbacks to the controller and applies the curves
    // at its sample time.
    void SetController(PlaybackController* controller);
    // The curves at the controller's sample time (0 without one).
    void Update();
    void ApplyResourceCurves(float choreTime);
    void SetBlockingReference(AnimationValueInterfaceBase* reference, AnimationValueInterfaceBase* time)
    {
        mpReferenceValue = reference;
        mpTimeValue = time;
    }
    void SetChildInst(ChoreAgentInst* child) { mpChildInst = child; }
    // The resource whose objects bind now, and its sub-controller.
    void SetCurrentResource(ChoreResource* resource, PlaybackController* subController);
    // The curve entries of a resource's "time", "contribution" and "additive".
    void AddTimeEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve);
    void AddContributionEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve);
    void AddAdditiveEntry(PlaybackController* subController, AnimationValueInterfaceBase* curve);

    // The chore controller's state callback and completion callback. Once
    // completed, the instance reads nothing of its chore any more: its curve
    // entries and its mixers' contributions are let go with the hold, so the
    // chore's curves may be removed while the mixers wait for the instance's
    // deletion.
    void ActivateResources(PlaybackController* controller);
    void OnControllerCompleted(PlaybackController* controller);
    // Whether the instance still reads its chore (bound, not yet completed).
    bool HoldsChore() const { return mChoreHold.Get() != nullptr; }

    const SyncList& GetTimeEntries() const { return mTimeEntries; }
    const SyncList& GetContributionEntries() const { return mContributionEntries; }
    const SyncList& GetAdditiveEntries() const { return mAdditiveEntries; }
    const WeightList& GetWeightEntries() const { return mWeightEntries; }

    MetaClassDescription* GetMetaClassDescription() override;
    static const char* GetMetaTypeName() { return "ChoreAgentInst"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    ChoreInst* mpChoreInst = nullptr;
    // The chore agent it plays, while it binds (empty afterwards).
    Ptr<ChoreAgent> mpChoreAgent;
    Ptr<Agent> mpAgent;
    Ptr<PlaybackController> mpController;
    HandleLock<Skeleton> mhSkeleton;
    AnimationValueInterfaceBase* mpReferenceValue = nullptr;
    AnimationValueInterfaceBase* mpTimeValue = nullptr;
    ChoreAgentInst* mpChildInst = nullptr; // owned by the nested chore's instance
    ChoreResource* mpCurrentResource = nullptr;
    Ptr<PlaybackController> mpCurrentController;

private:
    // The resource-group weights of a value; false when it is not bound.
    // `out` stays null when it is bound without weights.
    bool ResourceGroupWeights(AnimationValueInterfaceBase& value, ResourceGroupEntry*& out);
    // Appends a weight entry of the given weights (owned from then on); null
    // when the pool has none.
    ResourceGroupEntry* AddWeightEntry(const DCArray<float>& weights);
    // Frees what a value that could not be bound had made: its wrap, the
    // mixer made for it, its weight entry (each may be null).
    void ForgetBinding(AnimationValueInterfaceBase* made, AnimationMixerBase* mixer, ResourceGroupEntry* weights);
    static void AddEntry(SyncList& list, PlaybackController* subController, AnimationValueInterfaceBase* curve);
    static void ClearEntries(SyncList& list);
    void RemoveCallbacks(PlaybackController* controller);
    // Adds the chore's camera layer to a camera agent's scene, or removes
    // the one added.
    void SetCameraLayer(bool add);
    // Every contribution of the instance's mixers, let go.
    void ReleaseContributions();

    ChoreHold mChoreHold;
    ChoreAgent::Attachment mAttachment;
    // The camera layer added for the chore, named when it was added.
    String mCameraLayerName;
    bool mbCameraLayer = false;
    SyncList mTimeEntries;
    SyncList mContributionEntries;
    SyncList mAdditiveEntries;
    WeightList mWeightEntries;
    int32_t mCameraOwnerId;
    static uint32_t sNextCameraOwnerId;
};
