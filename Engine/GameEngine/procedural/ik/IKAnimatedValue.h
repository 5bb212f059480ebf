#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/math/Transform.h"

class InverseKinematicsBase;
struct SklNodeData;

// One bone of an IK chain as an animated value: the bone's solved local
// transform at weight 1 once the solver has run this frame, at weight 0
// before. Sampled at weight 0 it asks the skeleton instance for an IK pass.
// Mixed like any value of its chore resource (priority, contribution).
class IKAnimatedValue : public AnimationValueInterfaceBase {
public:
    static constexpr int kValueKind = 3;

    IKAnimatedValue() = default;
    IKAnimatedValue(InverseKinematicsBase* owner, const Symbol& bone);

    MetaClassDescription* GetValueType() override;
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaClassDescription* GetMetaClassDescription() override;

    static const char* GetMetaTypeName() { return "IKAnimatedValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    InverseKinematicsBase* mpOwner = nullptr; // not counted
    SklNodeData* mpBone = nullptr;            // the bound instance's
    Transform mTransform;
    float mWeight = 0.0f;
};
