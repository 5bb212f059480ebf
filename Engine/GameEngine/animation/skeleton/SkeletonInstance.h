#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "render/effects/params/SkinningSource.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "typedesc/skeleton/Skeleton.h"

class AnimationMixerBase;
class AnimationValueInterfaceBase;
class IKSkeleton;
class MetaClassDescription;
class PlaybackController;
class SkeletonIKModule;

// One bone of a skeleton instance: its node and what posing it reads. A copy
// shares the node and starts from the identity pose.
struct SklNodeData {
    enum : uint32_t {
        eNodeBlendFromCurrent = 0x2,
        eNodeNonHomogeneous = 0x4,
        eNodeHomogeneous = 0x8,
        eNodeIK = 0x10,
    };

    SklNodeData() = default;
    // A bone being built: blends partial rotations from its current one.
    explicit SklNodeData(const Ptr<Node>& node) : mpNode(node), mNodeFlags(eNodeBlendFromCurrent) {}
    SklNodeData(const SklNodeData& other);
    SklNodeData& operator=(const SklNodeData& other);

    // Fixes the bone's translation mode on its first binding; false, with a
    // console line, when a later binding asks for the other mode.
    bool SetHomogeneous(bool homogeneous, const Vector3& scale);
    // Moves the bone towards `pose` by the weights and writes its node.
    // Outside the IK pass an IK bone keeps its stored local transform; in it
    // only IK bones move.
    void ApplyTransform(const Transform& pose, float positionWeight, float rotationWeight, bool ikPass);
    // The same, with `additive` layered on top of the blended transform.
    void ApplyAdditiveTransform(const Transform& pose, const Transform& additive, float positionWeight,
                                float rotationWeight, bool ikPass);
    // The homogeneous mapping of the entry's bone: its length and rotation,
    // or none for a bone without length.
    void SetTranslationMapping(const Skeleton::Entry& entry);
    // An animation-space translation mapped onto the bone, and back; a zero
    // scale component maps to 0.
    Vector3 ToNodeTranslation(const Vector3& t) const;
    Vector3 FromNodeTranslation(const Vector3& p) const;

    Ptr<Node> mpNode;
    // The current local transform in animation space, blended against.
    Transform mLocal;
    Transform mRest;
    Vector3 mTranslationScale{0.0f, 0.0f, 0.0f};
    Quaternion mTranslationRot;
    uint32_t mNodeFlags = 0;

    static const char* GetMetaTypeName() { return "SklNodeData"; }
    // One member, the node, under its stored name "mNode".
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    bool BlendInto(const Transform& pose, float positionWeight, float rotationWeight, bool ikPass, Transform& out);
    void WriteNode(const Quaternion& rotation, const Vector3& translation);
};

// A named node that animations drive although the skeleton lacks it.
struct SklExtraNode : SklNodeData {
    SklExtraNode() { mNodeFlags = 0; }
    ~SklExtraNode();
    SklExtraNode(const SklExtraNode&) = delete;
    SklExtraNode& operator=(const SklExtraNode&) = delete;

    SklExtraNode* mpPrev = nullptr;
    SklExtraNode* mpNext = nullptr;
    // Read by chore binding as a skeleton entry's map is.
    Map<String, float> mResourceGroupMembership;
    AnimationMixerBase* mpValueMixer = nullptr; // owned
};

// The live bones of one agent, hung on its node as object data under the
// empty name: one node per skeleton entry under a "Skeleton Instance" node,
// the skeleton kept loaded by one lock, the pose mixer the animation manager
// feeds, extra nodes, and the IK modules that correct bones after the pose.
// It is also what skinning reads of the agent. Main thread only.
class SkeletonInstance : public WeakPointerID, public SkinningSkeleton {
public:
    SkeletonInstance() = default;
    // Shares the agent, the root node and the skeleton (one more lock) and
    // copies the bones one by one; mixers, extra nodes and IK stay behind.
    SkeletonInstance(const SkeletonInstance& other);
    SkeletonInstance& operator=(const SkeletonInstance&) = delete;
    ~SkeletonInstance() override;

    // The skeleton module's attach step.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // A new instance (tracked heap: delete it through its description) with
    // one node per entry under `parent`; attached to the parent node when
    // there is an agent.
    static SkeletonInstance* BuildNodes(Skeleton& skeleton, const Ptr<Agent>& agent, const Ptr<Node>& parent,
                                        const Handle<Skeleton>& handle);
    // The instance on the agent's node; null when it has none.
    static SkeletonInstance* Find(Agent& agent);
    // Deletes an instance nobody hangs as object data.
    struct Deleter {
        void operator()(SkeletonInstance* instance) const;
    };

    // Binds a whole-skeleton (kind 8) or one-node (kind 3) value; false when
    // it is not taken.
    bool AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    void RemoveValue(PlaybackController* controller);
    // Applies the mixed pose, at most once a frame.
    void Update() override;
    void ApplyPoseToNodes(bool ikPass);

    SklNodeData* FindNodeData(const Symbol& name);
    SklNodeData* FindAnyNodeData(const Symbol& name);
    SklExtraNode* FindOrAddExtraNode(const Symbol& name, bool create);
    void SortExtraNodes();
    SklExtraNode* GetFirstExtraNode() const { return mpFirstExtraNode; }
    int GetExtraNodeCount() const { return mExtraNodeCount; }

    IKSkeleton* GetIKSkeleton();
    void AddIKModule(SkeletonIKModule* module);
    void RemoveIKModule(PlaybackController* controller);
    // Set by IK values sampled with a weight; cleared by each update.
    void SetIKPending() { mbIKPending = true; }

    void ResetHomogeneousInfo(Handle<Skeleton> handle);
    // One skinning transform and matrix per bone, in bone order.
    void ComputeSkinningTransforms(Transform* outTransforms, Matrix4* outMatrices);

    // What skinning reads.
    int GetBoneCount() const override { return mNodes.GetSize(); }
    Transform GetAgentWorldTransform() override;
    Transform GetBoneWorldTransform(int bone) override;
    Transform GetBoneReferenceTransform(int bone) override;
    HandleBase GetSkeletonHandle() override { return mhSkeleton; }

    AnimationMixerBase* GetPoseMixer() const { return mpPoseMixer; }

    Ptr<Agent> mpAgent;
    Ptr<Node> mpRootNode;
    HandleLock<Skeleton> mhSkeleton;
    DCArray<SklNodeData> mNodes;
    int32_t mLastUpdateFrame = -1;

    static const char* GetMetaTypeName() { return "SkeletonInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    AnimationMixerBase* GetOrCreatePoseMixer();
    // False when there is no mixer.
    bool AddToMixer(AnimationMixerBase* mixer, PlaybackController* controller, AnimationValueInterfaceBase* value);
    void ApplyExtraNodes(bool ikPass);
    void ClearExtraNodes();
    void DetachIKModules();

    SklExtraNode* mpFirstExtraNode = nullptr;
    SklExtraNode* mpLastExtraNode = nullptr;
    int32_t mExtraNodeCount = 0;
    SkeletonIKModule* mpFirstIKModule = nullptr;
    SkeletonIKModule* mpLastIKModule = nullptr;
    int32_t mIKModuleCount = 0;
    AnimationMixerBase* mpPoseMixer = nullptr;
    IKSkeleton* mpIKSkeleton = nullptr;
    bool mbIKPending = false;
};
