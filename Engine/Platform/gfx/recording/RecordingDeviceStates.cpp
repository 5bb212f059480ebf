/*
 * Stores render, sampler, texture stage and transform states in plain arrays indexed by state. A
 * value is written only after its check has passed, and that check is also what keeps the array
 * index in range. The trace prints each value in the form that suits its state: float, hex or
 * integer.
 */
#include "Platform/gfx/recording/RecordingDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/recording/RecordingDeviceText.h"
#include "Platform/gfx/recording/RecordingResources.h"
#include "Platform/image/FormatHelpers.h"

using namespace recording_device;

// ---- states ----

GfxResult RecordingDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    GfxResult result = GfxIsValidRenderStateValue(state, value) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mRenderStates[state] = value;
    if (Tracing()) {
        RecordedCallText text("SetRenderState");
        text.Arg(GfxRenderStateName(state));
        // Float states arrive as raw bits in an integer. Casting the bits makes the trace
        // readable: 0x3F800000 is shown as 1 and not as 1065353216.
        if (GfxIsFloatRenderState(state))
            text.Float(std::bit_cast<float>(value));
        else if (state == eRenderFogColor)
            text.Hex(value);
        else
            text.Arg(value);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value)
{
    GfxResult result = SamplerStateAllowed(stage, state, value) ? eResultOk : eResultInvalidCall;
    // The slot is used without a sign test, so SamplerStateAllowed must refuse every stage for
    // which SamplerSlot is negative.
    if (GfxSucceeded(result))
        mSamplerStates[SamplerSlot(stage)][state] = value;
    if (Tracing()) {
        RecordedCallText text("SetSamplerState");
        text.Arg(stage).Arg(GfxSamplerStateName(state));
        // Of the sampler states, the mip bias is the one traced as a float and the border colour
        // the one traced in hex.
        if (state == eSamplerMipMapLodBias)
            text.Float(std::bit_cast<float>(value));
        else if (state == eSamplerBorderColor)
            text.Hex(value);
        else
            text.Arg(value);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    GfxResult result = TextureStageStateAllowed(stage, state, value) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mStageStates[stage][state] = value;
    if (Tracing())
        mTrace.Add(eCallState, RecordedCallText("SetTextureStageState")
                                   .Arg(stage)
                                   .Arg(GfxTextureStageStateName(state))
                                   .Arg(value)
                                   .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetTransform(GfxTransformState state, const float* matrix)
{
    GfxResult result = TransformAllowed(state, matrix) ? eResultOk : eResultInvalidCall;
    // The size comes from the stored matrix, so the caller must supply a full one; the trace
    // likewise reads 16 floats.
    if (GfxSucceeded(result))
        std::memcpy(mTransforms[state], matrix, sizeof(mTransforms[state]));
    if (Tracing()) {
        RecordedCallText text("SetTransform");
        text.Arg(GfxTransformStateName(state));
        // A call with a null matrix is still traced, just without numbers.
        if (matrix)
            text.Floats(matrix, 16);
        mTrace.Add(eCallState, text.Finish(result));
    }
    return result;
}
