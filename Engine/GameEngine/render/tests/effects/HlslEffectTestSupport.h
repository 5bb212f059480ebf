#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/types/EffectTypes.h"
#include "support/ConsoleCapture.h"

namespace effect_test {

// A program of the original kind holding only its version token: what the
// recording device needs to make a shader of that model.
inline void SetProgram(BinaryBuffer& buffer, bool vertex, int major, int minor)
{
    const uint32_t token = (vertex ? 0xFFFE0000u : 0xFFFF0000u) | uint32_t(major) << 8 | uint32_t(minor);
    const uint8_t bytes[8] = {
        uint8_t(token), uint8_t(token >> 8), uint8_t(token >> 16), uint8_t(token >> 24), 0xFF, 0xFF, 0x00, 0x00};
    buffer.SetData(8, bytes);
}

inline void AddLocation(DCArray<Z6EffectBinaryDataCg::ParameterLocation>& to, int id, int location)
{
    Z6EffectBinaryDataCg::ParameterLocation entry;
    entry.mParameter = id;
    entry.mLocation = location;
    to.Add(entry);
}

// The first constant id of a group with the element type (-1 when none).
inline int FirstConstant(int group, ShaderParameterType type, int after = -1)
{
    for (int id = after + 1; id < kShaderParameterCount; ++id)
        if (!IsTextureParameter(id) && GetParameterGroup(group).Contains(id) && GetShaderParameterType(id) == type &&
            GetShaderParameterArrayCount(id, 0) == 1)
            return id;
    return -1;
}

// A recording device as the render device, shaders of every model allowed,
// and a binary to make effects for; the effects are destroyed before the device.
class HlslEffectTest : public ::testing::Test {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        mDevice = RecordingDevice::Create();
        mTestDevice.Lend(mDevice.Get());
        mTestDevice.State().mVertexShaderLevel = 3;
        mTestDevice.State().mPixelShaderLevel = 3;
        mTestDevice.State().mDeviceReady = true;
        mTestDevice.State().mGammaCorrect = false;
        EffectLayerState::Get().Reset();
        mBinary.mEffectType = eEffect_FX_Glow;
        mBinary.mEffectFeatures = 0;
        mBinary.mEffectTechnique = 0;
    }

    void TearDown() override
    {
        mEffects.clear();
        EffectLayerState::Get().Reset();
        mTestDevice.Lend(nullptr);
        mTestDevice.State().mDeviceReady = false;
    }

    // A one-pass variant of both shaders at model 3.0.
    static std::unique_ptr<Z6EffectBinaryDataHlsl_D3D> MakeVariant(uint32_t variance = 0, int passes = 1)
    {
        auto variant = std::make_unique<Z6EffectBinaryDataHlsl_D3D>();
        variant->mVariance = variance;
        for (int i = 0; i < passes; ++i) {
            Z6EffectBinaryDataCg::Pass& pass = *variant->mPasses.AddDefault();
            SetProgram(pass.mVertexProgram, true, 3, 0);
            SetProgram(pass.mFragmentProgram, false, 3, 0);
        }
        return variant;
    }

    Z6HlslEffect_D3D* Make(Z6EffectBinaryDataHlsl_D3D& variant)
    {
        Z6Effect* effect = variant.CreateEffect(mBinary);
        mEffects.emplace_back(effect);
        return dynamic_cast<Z6HlslEffect_D3D*>(effect);
    }

    std::vector<std::string> Lines(RecordedCallKind kind) const { return mDevice->GetTrace().GetLines(kind); }
    void ClearTrace() { mDevice->GetTrace().Clear(); }

    GfxRef<RecordingDevice> mDevice;
    Z6EffectBinary mBinary;
    std::vector<std::unique_ptr<Z6Effect>> mEffects;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace effect_test
