#pragma once

#include "animation/mixing/AnimationMixer.h"
#include "core/math/Z6VertexBufferSample.h"
#include "meta/VertexSampleDescriptions.h"

using VertexPositions = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using VertexNormals = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

// The mixers of vertex animation, AnimationMixer<VertexPositions> and
// AnimationMixer<VertexNormals> (VertexMixingRules.h). An evaluation's
// temporaries live in the main thread's scratch heap and are released before
// it returns; the output's vertices and additive sample are on the heap (or
// shared from a contribution's own samples).

// Operation 7 on both sample types. Idempotent.
void RegisterVertexMixerOperations();

template <>
void AnimationMixer<VertexPositions>::ComputeValue(void* output, float time, const float* contribution);
template <>
void AnimationMixer<VertexNormals>::ComputeValue(void* output, float time, const float* contribution);

extern template class AnimationMixer<VertexPositions>;
extern template class AnimationMixer<VertexNormals>;
