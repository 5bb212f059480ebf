/*
 * Evaluates the position and normal mixers by running the shared mixing walk between two marks of
 * the scratch heap, and registers how both are created.
 */
#include "animation/mixing/VertexMixers.h"

#include "animation/mixing/AnimationMixerRegistration.h"
#include "animation/mixing/ValueMixingWalk.h"
#include "animation/mixing/VertexMixingRules.h"
#include "core/memory/TempHeap.h"

namespace {

// The walk, with every scratch block it took released at the end.
template <class Sample>
void MixVertexSamples(AnimationMixerBase& mixer, void* output, const float* contribution)
{
    if (!output) {
        mixer.RefreshIfDirty();
        return;
    }
    // Taken before the walk: if a contribution is itself such a mixer, its marks lie above this
    // evaluation's blocks, which its release leaves intact.
    const uint32_t largeMark = TempHeap::GetMark();
    const uint32_t smallMark = TempHeap::GetSmallMark();
    MixValues<Sample>(mixer, *static_cast<ComputedValue<Sample>*>(output), contribution ? *contribution : 1.0f);
    // Must wait until MixValues returns, since its level and group records use scratch samples
    // until then.
    TempHeap::SetSmallMark(smallMark);
    TempHeap::SetMark(largeMark);
}

} // namespace

// The time argument goes unused: the walk samples each contribution at its controller's
// mSampleTime.
template <>
void AnimationMixer<VertexPositions>::ComputeValue(void* output, float, const float* contribution)
{
    MixVertexSamples<VertexPositions>(*this, output, contribution);
}

template <>
void AnimationMixer<VertexNormals>::ComputeValue(void* output, float, const float* contribution)
{
    MixVertexSamples<VertexNormals>(*this, output, contribution);
}

template class AnimationMixer<VertexPositions>;
template class AnimationMixer<VertexNormals>;

void RegisterVertexMixerOperations()
{
    RegisterCreateMixerOperation<VertexPositions>();
    RegisterCreateMixerOperation<VertexNormals>();
}
