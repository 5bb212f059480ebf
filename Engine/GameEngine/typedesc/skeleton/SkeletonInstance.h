#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "typedesc/skeleton/Skeleton.h"

class MetaClassDescription;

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
    SklNodeData(const SklNodeData& other);
    SklNodeData& operator=(const SklNodeData& other);

    Ptr<Node> mpNode;
    Transform mLocal;
    Transform mRest;
    Vector3 mTranslationScale{0.0f, 0.0f, 0.0f};
    Quaternion mTranslationRot;
    uint32_t mNodeFlags = 0;

    static const char* GetMetaTypeName() { return "SklNodeData"; }
    // One member, the node, under its stored name "mNode".
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The posed bones of one agent, hung on its node as object data under the
// empty name: the agent, the skeleton it keeps loaded (one lock) and one node
// per skeleton entry, in entry order. This is the part the type description
// covers; building the bones and posing them belong to animation playback,
// which builds on it.
class SkeletonInstance : public WeakPointerID {
public:
    SkeletonInstance() = default;
    // Shares the agent, the root node and the skeleton (one more lock) and
    // copies the bones one by one.
    SkeletonInstance(const SkeletonInstance& other);
    SkeletonInstance& operator=(const SkeletonInstance&) = delete;
    ~SkeletonInstance() override = default;

    Ptr<Agent> mpAgent;
    // The node the bones hang under; not described.
    Ptr<Node> mpRootNode;
    HandleLock<Skeleton> mhSkeleton;
    DCArray<SklNodeData> mNodes;
    // The frame of the last pose update; -1 when new. Not described.
    int32_t mLastUpdateFrame = -1;

    static const char* GetMetaTypeName() { return "SkeletonInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
