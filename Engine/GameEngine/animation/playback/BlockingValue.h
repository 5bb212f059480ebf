#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "resource/Ptr.h"

class PlaybackController;

// Wraps a resource's root motion ("absoluteNode") so that it plays in the
// frame of the chore's blocking reference for that resource, sampled on the
// chore's controller. The source and reference belong to their animations;
// the wrap lets go of both when the resource's sub-controller completes.
// Owned by the mixer it is bound to. Main thread only.
class BlockingValue : public AnimationValueInterfaceBase {
public:
    BlockingValue() = default;
    ~BlockingValue() override;

    // Takes the reference controller from the sub-controller's parent and
    // follows the sub-controller's completion.
    void Init(AnimationValueInterfaceBase* source, AnimationValueInterfaceBase* reference,
              PlaybackController* subController);
    // The completion callback.
    void OnCompleted(PlaybackController* subController);

    MetaClassDescription* GetValueType() override;
    void ComputeValue(void* output, float time, const float* contribution) override;
    MetaClassDescription* GetMetaClassDescription() override;

    static const char* GetMetaTypeName() { return "BlockingValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    AnimationValueInterfaceBase* mpSource = nullptr;
    AnimationValueInterfaceBase* mpReference = nullptr;
    Ptr<PlaybackController> mpReferenceController;

private:
    void RemoveCallback();

    PlaybackController* mpSubController = nullptr; // while the callback is on it
};
