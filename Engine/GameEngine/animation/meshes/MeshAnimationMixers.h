#pragma once

#include "renderobjects/seams/MeshAnimationSeam.h"

// Playback's side of MeshAnimationSeam: the mixers of texture parameters
// (value types float, String and bool) and of vertex animation (position and
// normal samples), each a MeshValueMixer around the typed mixer that the
// value type's operation 7 makes. Agents' skeleton instances are not built
// yet: GetSkeletonInstance keeps the stand-in's answer.
class MeshAnimationMixers : public MeshAnimationSeam {
public:
    Ptr<MeshAnimationMixer> CreateMixer(MetaClassDescription* valueType) override;
    Ptr<MeshAnimationMixer> CreatePositionMixer() override;
    Ptr<MeshAnimationMixer> CreateNormalMixer() override;
};
