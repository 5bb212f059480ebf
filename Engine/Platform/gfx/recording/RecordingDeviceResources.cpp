/*
 * Creates the recording versions of textures, buffers, surfaces, declarations, shaders and
 * queries. Each creator checks its arguments, builds the object only if they pass, stores the
 * object or null through the out pointer, and then traces the call. A null out pointer is itself a
 * reason to refuse, so no object is built that could not be handed back. Textures, buffers and
 * surfaces get their result through Admit, while declarations, shaders and queries are judged here
 * on their arguments alone.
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

// ---- resources ----

GfxResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         SurfaceFormat format, GfxPool pool, GfxTexture** out)
{
    // The order matters: the adapter is asked about the format only once the arguments are known
    // to be valid.
    GfxResult result = Admit(out != nullptr && TextureArgumentsValid(width, height, levels, usage, format, pool) &&
                             GfxSucceeded(mAdapter.CheckFormat(usage, eResourceTexture, format)));
    RecordingTexture* texture = nullptr;
    // Zero levels asks for the full mip chain, so the texture gets the computed count. The trace
    // below still shows the 0 that the caller passed.
    if (GfxSucceeded(result))
        texture = new RecordingTexture(this, width, height, levels == 0 ? GetFullMipLevelCount(width, height) : levels,
                                       usage, format, pool, mAdapter.mPitchAlignment);
    // Written on failure as well, so the caller finds null there and not a stale pointer.
    if (out)
        *out = texture;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(texture, "CreateTexture"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(levels)
                                    .Arg(usage)
                                    .Arg(FormatText(format))
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out)
{
    GfxResult result = Admit(out != nullptr && BufferArgumentsValid(bytes, usage, pool));
    RecordingVertexBuffer* buffer = nullptr;
    if (GfxSucceeded(result)) {
        // Format and type keep the defaults of GfxBufferDesc here; the index buffer below has to
        // set both itself.
        GfxBufferDesc desc;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mSize = bytes;
        buffer = new RecordingVertexBuffer(this, "VertexBuffer", desc);
    }
    if (out)
        *out = buffer;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(buffer, "CreateVertexBuffer"))
                                    .Arg(bytes)
                                    .Arg(usage)
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                             GfxIndexBuffer** out)
{
    // Takes the same size, usage and pool checks as a vertex buffer, plus one for the index
    // format.
    GfxResult result = Admit(out != nullptr && BufferArgumentsValid(bytes, usage, pool) && IndexFormatValid(format));
    RecordingIndexBuffer* buffer = nullptr;
    if (GfxSucceeded(result)) {
        GfxBufferDesc desc;
        desc.mFormat = format;
        desc.mType = eResourceIndexBuffer;
        desc.mUsage = usage;
        desc.mPool = pool;
        desc.mSize = bytes;
        buffer = new RecordingIndexBuffer(this, "IndexBuffer", desc);
    }
    if (out)
        *out = buffer;
    // The format is printed as one of two names: eFormatIndex32 gives Index32 and every other
    // value gives Index16, also when the call was refused.
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(buffer, "CreateIndexBuffer"))
                                    .Arg(bytes)
                                    .Arg(usage)
                                    .Arg(format == eFormatIndex32 ? "Index32" : "Index16")
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                                     uint32_t multiSampleType, uint32_t multiSampleQuality,
                                                     bool /*discard*/, GfxSurface** out)
{
    // The range test must come first because it guards the table read, which needs entries 0 to
    // 16. The quality has to be below the level count of the type: with 2 levels, qualities 0 and
    // 1 pass, and with 0 levels every quality is refused.
    bool multisampleOk = multiSampleType <= 16 && multiSampleQuality < mAdapter.mMultisampleLevels[multiSampleType];
    // The condition lists the reasons for refusal and is negated as a whole, since Admit takes
    // true to mean acceptable. FitsCaps and the multisample test are settled before the adapter is
    // asked.
    GfxResult result = Admit(!(out == nullptr || !FitsCaps(width, height) || !multisampleOk ||
                               GfxFailed(mAdapter.CheckFormat(eUsageDepthStencil, eResourceSurface, format))));
    RecordingSurface* surface = nullptr;
    if (GfxSucceeded(result)) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mUsage = eUsageDepthStencil;
        // The caller has no say in the pool. Being in the default pool, the surface must be
        // released before Reset can succeed.
        desc.mPool = ePoolDefault;
        desc.mMultiSampleType = multiSampleType;
        desc.mMultiSampleQuality = multiSampleQuality;
        desc.mWidth = width;
        desc.mHeight = height;
        surface = new RecordingSurface(this, "DepthStencil", desc, mAdapter.mPitchAlignment);
    }
    if (out)
        *out = surface;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(surface, "CreateDepthStencilSurface"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(FormatText(format))
                                    .Arg(multiSampleType)
                                    .Arg(multiSampleQuality)
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                                       GfxPool pool, GfxSurface** out)
{
    // The managed pool is refused for plain surfaces. The format is checked with usage 0, as the
    // surface is neither a render target nor a depth buffer.
    GfxResult result = Admit(!(out == nullptr || !FitsCaps(width, height) || pool == ePoolManaged ||
                               GfxFailed(mAdapter.CheckFormat(0, eResourceSurface, format))));
    RecordingSurface* surface = nullptr;
    if (GfxSucceeded(result)) {
        GfxSurfaceDesc desc;
        desc.mFormat = format;
        desc.mPool = pool;
        desc.mWidth = width;
        desc.mHeight = height;
        surface = new RecordingSurface(this, "Surface", desc, mAdapter.mPitchAlignment);
    }
    if (out)
        *out = surface;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(surface, "CreateOffscreenPlainSurface"))
                                    .Arg(width)
                                    .Arg(height)
                                    .Arg(FormatText(format))
                                    .Arg(PoolName(pool))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    std::vector<GfxVertexElement> list;
    // GfxReadDeclaration both checks the caller's elements and gathers them into the list, so the
    // elements pointer is not needed after this.
    GfxResult result = out != nullptr && GfxReadDeclaration(elements, list) ? eResultOk : eResultInvalidCall;
    RecordingVertexDeclaration* declaration = nullptr;
    // The list is moved into the declaration and must not be read afterwards. That is why the
    // trace below goes through declaration->Elements().
    if (GfxSucceeded(result))
        declaration = new RecordingVertexDeclaration(this, std::move(list));
    if (out)
        *out = declaration;
    if (Tracing()) {
        RecordedCallText text(declaration ? declaration->GetLabel() + " = CreateVertexDeclaration"
                                          : "CreateVertexDeclaration");
        // Each element becomes one argument made of stream, offset, type, usage and usage index,
        // so "0 12 2 3 0" is stream 0 at offset 12. A refused declaration is traced without
        // elements.
        if (declaration)
            for (const GfxVertexElement& e : declaration->Elements())
                text.Arg(std::to_string(e.mStream) + " " + std::to_string(e.mOffset) + " " + std::to_string(e.mType) +
                         " " + std::to_string(e.mUsage) + " " + std::to_string(e.mUsageIndex));
        mTrace.Add(eCallCreate, text.Finish(result));
    }
    return result;
}

GfxResult RecordingDevice::CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out)
{
    const char* name = wanted == eShaderVertex ? "CreateVertexShader" : "CreatePixelShader";
    // Filled in by GfxAcceptsShaderCode. With a null out pointer that check is skipped, the
    // version stays 0 and the trace shows 0.0.
    GfxShaderVersion version = 0;
    GfxResult result = eResultOk;
    if (out == nullptr || !GfxAcceptsShaderCode(mCaps, wanted, code, version))
        result = eResultInvalidCall;
    RecordingShader* shader = nullptr;
    if (GfxSucceeded(result))
        shader = new RecordingShader(this, wanted, version, code.mLanguage);
    if (out)
        *out = shader;
    // The low byte of the version is the minor number and the bits above it are the major one, so
    // 0x0201 is printed as 2.1.
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(shader ? shader->GetLabel() + " = " + name : name)
                                    .Arg(code.mLanguage == eShaderGlsl ? "Glsl" : "Bytecode")
                                    .Arg(std::to_string(version >> 8) + "." + std::to_string(version & 0xFF))
                                    .Finish(result));
    return result;
}

GfxResult RecordingDevice::CreateQuery(GfxQueryType type, GfxQuery** out)
{
    // Occlusion is the one query type supported; any other type is refused and yields null.
    GfxResult result = out != nullptr && type == eQueryOcclusion ? eResultOk : eResultInvalidCall;
    RecordingQuery* query = nullptr;
    if (GfxSucceeded(result))
        query = new RecordingQuery(this, type);
    if (out)
        *out = query;
    if (Tracing())
        mTrace.Add(eCallCreate, RecordedCallText(CreatedName(query, "CreateQuery")).Arg(type).Finish(result));
    return result;
}
