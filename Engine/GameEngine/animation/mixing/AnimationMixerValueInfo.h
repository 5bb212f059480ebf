#pragma once

#include <cstdint>

#include "animation/controllers/PlaybackController.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "resource/Ptr.h"

class AnimationMixerBase;
class AnimationValueInterfaceBase;

// One contribution to a mixer: a value, the controller that plays it and the
// value's weights. It stands in one of its mixer's two lists (links 0) and in
// its controller's mValueEntries (links 1). The mixer owns it; it counts one
// reference to its controller and, when the value carries the mixer's
// owned-by-mixer bit, owns the value. Blocks come from the
// "AnimationMixerValueInfo" pool. Main thread only.
class AnimationMixerValueInfo : public ListNode<AnimationMixerValueInfo, 0>,
                                public ListNode<AnimationMixerValueInfo, 1> {
public:
    static constexpr TypePoolCounts kBlockPool = {"AnimationMixerValueInfo", 512, 512};

    AnimationMixerValueInfo(AnimationMixerBase* mixer, PlaybackController* controller,
                            AnimationValueInterfaceBase* value, const float* weights);
    AnimationMixerValueInfo(const AnimationMixerValueInfo&) = delete;
    AnimationMixerValueInfo& operator=(const AnimationMixerValueInfo&) = delete;

    // Called by the controller with its old and new values; each dirties the
    // mixer only when the change can reorder or park the entry.
    void OnActiveContributionChanged(float oldContribution, float newContribution);
    void OnPriorityChanged(int32_t oldPriority, int32_t newPriority);
    void OnAdditiveMixChanged(float oldMix, float newMix);

    AnimationMixerBase* mpMixer;
    Ptr<PlaybackController> mpController;
    AnimationValueInterfaceBase* mpValue;
    // Not owned: one weight, or one per bone for pose values.
    const float* mpWeights;

private:
    void DirtyMixer();
};
