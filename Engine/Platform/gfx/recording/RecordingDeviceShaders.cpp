/*
 * Binds shaders, constants, vertex input and textures to the device. Every setter first decides
 * whether the call is allowed, changes its slot only on success, and then traces the call, so a
 * refused call leaves the earlier binding in force. Objects are held through GfxRef, and null is
 * accepted as a way to unbind. The draw checks depend on what is bound here.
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

// ---- shaders and constants ----

GfxResult RecordingDevice::BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot)
{
    auto* mine = Mine<RecordingShader>(shader);
    // Null passes at once. Any other shader has to be recognised by Mine and be of the wanted
    // kind, so a pixel shader cannot end up in the vertex slot.
    GfxResult result = shader == nullptr || (mine && mine->GetKind() == wanted) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        slot = GfxRef<GfxShader>::Share(shader);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText(wanted == eShaderVertex ? "SetVertexShader" : "SetPixelShader")
                                     .Arg(LabelOf(shader))
                                     .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetVertexShader(GfxShader* shader)
{
    return BindShader(eShaderVertex, shader, mVertexShader);
}

GfxResult RecordingDevice::SetPixelShader(GfxShader* shader)
{
    return BindShader(eShaderPixel, shader, mPixelShader);
}

// Shared by both shader kinds; file is the register array to write to, and start and count are in
// registers of four floats. For start 10 and count 2, 32 bytes go to registers 10 and 11.
GfxResult RecordingDevice::UploadConstants(const char* name, float (*file)[4], uint32_t start, const float* data,
                                           uint32_t count)
{
    GfxResult result = eResultOk;
    // ConstantsAllowed has to settle the range first, as the copy has no bounds check of its own.
    // A permitted upload of zero registers skips the copy and leaves the file unchanged.
    if (!ConstantsAllowed(start, data, count))
        result = eResultInvalidCall;
    else if (count > 0)
        std::memcpy(file[start], data, size_t(count) * 4 * sizeof(float));
    if (Tracing()) {
        RecordedCallText text(name);
        text.Arg(start);
        // The values are read only after the checks have passed, since the data of a refused call
        // may be null or too short. Such a call shows its register count instead.
        if (GfxSucceeded(result))
            for (uint32_t i = 0; i < count; ++i)
                text.Floats(data + 4 * i, 4);
        else
            text.Arg(count);
        mTrace.Add(eCallConstants, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants("SetVertexShaderConstantF", mVertexConstants, start, data, count);
}

GfxResult RecordingDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants("SetPixelShaderConstantF", mPixelConstants, start, data, count);
}

// ---- vertex input and textures ----

GfxResult RecordingDevice::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    GfxResult result =
        declaration == nullptr || Mine<RecordingVertexDeclaration>(declaration) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mDeclaration = GfxRef<GfxVertexDeclaration>::Share(declaration);
        // A declaration and a vertex format code replace each other, so binding one clears the
        // other. Null only removes the declaration and leaves mVertexFormat alone; SetFVF mirrors
        // this with 0.
        if (declaration)
            mVertexFormat = 0;
    }
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetVertexDeclaration").Arg(LabelOf(declaration)).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetFVF(uint32_t vertexFormat)
{
    GfxResult result = VertexFormatAllowed(vertexFormat) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result)) {
        mVertexFormat = vertexFormat;
        if (vertexFormat != 0)
            mDeclaration.Reset();
    }
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetFVF").Arg(vertexFormat).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    GfxResult result = StreamSourceAllowed(stream, buffer, stride) ? eResultOk : eResultInvalidCall;
    // The stream number is used as an index only after StreamSourceAllowed has accepted it.
    // Buffer, offset and stride are replaced together, so no part of the old binding remains.
    if (GfxSucceeded(result))
        mStreams[stream] = {GfxRef<GfxVertexBuffer>::Share(buffer), offset, stride};
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetStreamSource")
                                     .Arg(stream)
                                     .Arg(LabelOf(buffer))
                                     .Arg(offset)
                                     .Arg(stride)
                                     .Finish(result));
    return result;
}

GfxResult RecordingDevice::SetIndices(GfxIndexBuffer* buffer)
{
    GfxResult result = buffer == nullptr || Mine<RecordingIndexBuffer>(buffer) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mIndices = GfxRef<GfxIndexBuffer>::Share(buffer);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetIndices").Arg(LabelOf(buffer)).Finish(result));
    return result;
}

GfxResult RecordingDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    // Stage numbers are not direct indexes into mTextures. SamplerSlot translates them and gives a
    // negative value for a stage that has no slot, which is refused before the array is touched.
    // The trace shows the caller's stage, not the slot.
    int slot = SamplerSlot(stage);
    GfxResult result =
        slot >= 0 && (texture == nullptr || Mine<RecordingTexture>(texture)) ? eResultOk : eResultInvalidCall;
    if (GfxSucceeded(result))
        mTextures[slot] = GfxRef<GfxTexture>::Share(texture);
    if (Tracing())
        mTrace.Add(eCallBinding, RecordedCallText("SetTexture").Arg(stage).Arg(LabelOf(texture)).Finish(result));
    return result;
}
