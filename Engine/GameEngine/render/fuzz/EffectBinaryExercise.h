#pragma once

#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/EffectVariantValidation.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"

// A recording device as the render device while it lives, every shader
// model allowed, so that variants read from files make their effects.
class ExerciseDevice {
public:
    ExerciseDevice() : mDevice(RecordingDevice::Create(64, 64))
    {
        mDevice->GetTrace().SetEnabled(false);
        mScope.Lend(mDevice.Get());
        mScope.State().mVertexShaderLevel = mScope.State().mPixelShaderLevel = 3;
        mScope.State().mDeviceReady = true;
    }
    ~ExerciseDevice() { EffectLayerState::Get().Reset(); }
    ExerciseDevice(const ExerciseDevice&) = delete;
    ExerciseDevice& operator=(const ExerciseDevice&) = delete;

private:
    GfxRef<RecordingDevice> mDevice;
    ScopedTestDevice mScope;
};

// Every write an effect takes, at every id, in every pass: where a stored
// location escaped its table, the sanitizers see it here.
inline void ExerciseEffect(Z6Effect& effect)
{
    static float data[EffectLayerState::kRegisters * 4] = {};
    const int passes = effect.GetPassCount();
    auto* hlsl = dynamic_cast<Z6HlslEffect_D3D*>(&effect);
    for (int pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        for (int id = -1; id <= kShaderParameterCount; ++id) {
            effect.SetVectorArray(id, EffectLayerState::kRegisters, data);
            effect.SetMatrixArray(id, EffectLayerState::kRegisters, data);
            effect.SetVector(id, data);
            if (hlsl)
                hlsl->SetDeviceTexture(id, nullptr, Z6SamplerStateBlock::MakeDefault());
        }
        for (int group = -1; group <= kParameterGroupCount; ++group) {
            effect.BeginParameterGroup(group);
            effect.CommitParameterGroup(group);
        }
        effect.EndPass();
    }
    effect.End();
    effect.IsValid();
}

// What the fuzz target and the mutation tests do with a binary that read:
// validate every variant, ask for its effect and drive the effect made.
inline void ExerciseEffectBinary(Z6EffectBinary& binary)
{
    for (Z6EffectBinaryData* variant = binary.GetVariants().GetHead(); variant;
         variant = LinkedList<Z6EffectBinaryData, 0>::Next(variant)) {
        if (auto* cg = dynamic_cast<Z6EffectBinaryDataCg*>(variant))
            ValidateEffectVariant(binary, *cg);
        if (Z6Effect* effect = binary.GetEffect(variant->mVariance))
            ExerciseEffect(*effect);
    }
}
