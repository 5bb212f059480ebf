#pragma once

class Z6EffectBinary;
class Z6EffectBinaryDataCg;

// Whether every index a variant brings from its file stays inside the tables
// it selects: the binary's effect type and quality level, the variant's
// platform kind, each parameter id, each constant register range (within the
// 512 registers) and sampler stage, and each sampler-state parameter. An
// effect is made only from a variant that passes; a failing one gets a
// "Render" line naming the first bad index.
bool ValidateEffectVariant(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant);

// Sampler stages an effect may name: the 16 pixel stages, and the four vertex
// stages from 257.
constexpr int kPixelSamplerStages = 16;
constexpr int kFirstVertexSamplerStage = 257;
constexpr int kVertexSamplerStages = 4;
constexpr bool IsEffectSamplerStage(int stage)
{
    return (stage >= 0 && stage < kPixelSamplerStages) ||
           (stage >= kFirstVertexSamplerStage && stage < kFirstVertexSamplerStage + kVertexSamplerStages);
}
// The slot of a stage in the per-stage caches (0-19).
constexpr int SamplerStageSlot(int stage)
{
    return stage < kPixelSamplerStages ? stage : kPixelSamplerStages + (stage - kFirstVertexSamplerStage);
}
constexpr int kSamplerStageSlots = kPixelSamplerStages + kVertexSamplerStages;
