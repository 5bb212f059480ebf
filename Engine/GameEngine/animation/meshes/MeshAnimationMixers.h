#pragma once

#include "renderobjects/seams/MeshAnimationSeam.h"

// Playback's side of MeshAnimationSeam: the mixers of texture parameters
// (value types float, String and bool) and of vertex animation (position and
// normal samples), each a MeshValueMixer around the typed mixer that the
// value type's operation 7 makes, and the agents' skeleton instances that
// skinned meshes read.
class MeshAnimationMixers : public MeshAnimationSeam {
public:
    Ptr<MeshAnimationMixer> CreateMixer(MetaClassDescription* valueType) override;
    Ptr<MeshAnimationMixer> CreatePositionMixer() override;
    Ptr<MeshAnimationMixer> CreateNormalMixer() override;
    SkinningSkeleton* GetSkeletonInstance(Agent& agent) override;
};
