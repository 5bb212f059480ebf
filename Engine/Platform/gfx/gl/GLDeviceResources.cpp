/*
 * Creates the device's textures, buffers, surfaces, declarations, shaders and queries. The methods
 * share one pattern: clear the caller's pointer, check the arguments, build the object, and hand
 * it over only when that has worked. Where GL is needed, MakeCurrent is the last check, so a bad
 * argument is refused without touching the context. An object whose storage can't be allocated is
 * released again, and the caller keeps a null pointer.
 */
#include "Platform/gfx/gl/GLDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLDeviceTables.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

using namespace gl_device;

// ---- resources ----

GfxResult GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  SurfaceFormat format, GfxPool pool, GfxTexture** out)
{
    if (out)
        *out = nullptr;
    bool renderTarget = (usage & eUsageRenderTarget) != 0;
    GLFormatInfo info;
    // The order of the tests matters: GetGLTextureFormat fills info, and only then can its render
    // target flag be read. A format may be fine for sampling and still be refused as a render
    // target.
    if (out == nullptr || !TextureArgumentsValid(width, height, levels, usage, format, pool) ||
        !GetGLTextureFormat(format, mFormatSupport, info) || (renderTarget && !info.mbRenderTarget) || !MakeCurrent())
        return eResultInvalidCall;
    // Zero levels asks for the full chain down to 1x1. A 256x64 texture then has 9 levels, as the
    // longer side halves from 256 to 1.
    uint32_t chain = levels == 0 ? GetFullMipLevelCount(width, height) : levels;
    auto* texture = new GLTexture(this, width, height, chain, usage, format, pool, info);
    if (!texture->Allocate()) {
        texture->Release();
        return eResultOutOfVideoMemory;
    }
    *out = texture;
    return eResultOk;
}

GfxResult GLDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, GfxPool pool, GfxVertexBuffer** out)
{
    if (out)
        *out = nullptr;
    if (out == nullptr || !BufferArgumentsValid(bytes, usage, pool) || !MakeCurrent())
        return eResultInvalidCall;
    GfxBufferDesc desc;
    desc.mUsage = usage;
    desc.mPool = pool;
    desc.mSize = bytes;
    auto* buffer = new GLVertexBuffer(this, desc);
    // The object exists before its storage does, so a failure has to go through Release, which
    // gives up the one reference held here.
    if (!buffer->Memory().Allocate(GL_ARRAY_BUFFER)) {
        buffer->Release();
        return eResultOutOfVideoMemory;
    }
    *out = buffer;
    return eResultOk;
}

GfxResult GLDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, SurfaceFormat format, GfxPool pool,
                                      GfxIndexBuffer** out)
{
    if (out)
        *out = nullptr;
    // The index format is checked here because DrawIndexedPrimitive relies on it: whatever is not
    // eFormatIndex32 is drawn as 16-bit indices.
    if (out == nullptr || !BufferArgumentsValid(bytes, usage, pool) || !IndexFormatValid(format) || !MakeCurrent())
        return eResultInvalidCall;
    GfxBufferDesc desc;
    desc.mFormat = format;
    desc.mType = eResourceIndexBuffer;
    desc.mUsage = usage;
    desc.mPool = pool;
    desc.mSize = bytes;
    auto* buffer = new GLIndexBuffer(this, desc);
    if (!buffer->Memory().Allocate(GL_ELEMENT_ARRAY_BUFFER)) {
        buffer->Release();
        return eResultOutOfVideoMemory;
    }
    *out = buffer;
    return eResultOk;
}

GfxResult GLDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, SurfaceFormat format,
                                              uint32_t multiSampleType, uint32_t multiSampleQuality, bool /*discard*/,
                                              GfxSurface** out)
{
    if (out)
        *out = nullptr;
    uint32_t internal = 0, bits = 0;
    // SamplesOf reports a combination it can't serve as UINT32_MAX, which the check below turns
    // into an invalid call. The type and quality are also kept in the description as the caller
    // gave them.
    uint32_t samples = SamplesOf(multiSampleType, multiSampleQuality);
    if (out == nullptr || !FitsCaps(width, height) || samples == UINT32_MAX ||
        !GetGLDepthFormat(format, internal, bits) || !MakeCurrent())
        return eResultInvalidCall;
    GfxSurfaceDesc desc;
    desc.mFormat = format;
    desc.mUsage = eUsageDepthStencil;
    desc.mPool = ePoolDefault;
    desc.mMultiSampleType = multiSampleType;
    desc.mMultiSampleQuality = multiSampleQuality;
    desc.mWidth = width;
    desc.mHeight = height;
    auto* surface = new GLSurface(this, GLSurface::eKindDepthBuffer, desc);
    if (!surface->Allocate(nullptr, samples)) {
        surface->Release();
        return eResultOutOfVideoMemory;
    }
    *out = surface;
    return eResultOk;
}

// Needs no current context, since the surface is allocated in CPU memory. For the same reason a
// failed allocation is reported as out of memory and not as out of video memory. The managed pool
// and depth formats are refused.
GfxResult GLDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, SurfaceFormat format, GfxPool pool,
                                                GfxSurface** out)
{
    if (out)
        *out = nullptr;
    GfxFormatLayout layout;
    if (out == nullptr || !FitsCaps(width, height) || pool == ePoolManaged || !GetGfxFormatLayout(format, layout) ||
        IsGfxDepthFormat(format))
        return eResultInvalidCall;
    GfxSurfaceDesc desc;
    desc.mFormat = format;
    desc.mPool = pool;
    desc.mWidth = width;
    desc.mHeight = height;
    // Plain surfaces only meet the device through copies: they live in CPU memory.
    auto* surface = new GLSurface(this, GLSurface::eKindSystemMem, desc);
    if (!surface->Allocate(nullptr, 0)) {
        surface->Release();
        return eResultOutOfMemory;
    }
    *out = surface;
    return eResultOk;
}

GfxResult GLDevice::CreateVertexDeclaration(const GfxVertexElement* elements, GfxVertexDeclaration** out)
{
    if (out)
        *out = nullptr;
    if (out == nullptr)
        return eResultInvalidCall;
    // The elements are read into a list of the declaration's own, so the caller's array need not
    // outlive the call. No GL object is made, so no context is needed.
    std::vector<GfxVertexElement> list;
    if (!GfxReadDeclaration(elements, list))
        return eResultInvalidCall;
    *out = new GLVertexDeclaration(this, std::move(list));
    return eResultOk;
}

// Returns the GL shader, or 0 on failure with the driver's message in log if the caller passed
// one. Both CreateShader and PixelForm come through here; each prints its own message, so nothing
// is printed here.
uint32_t GLDevice::CompileShader(GfxShaderKind kind, const std::string& source, std::string* log)
{
    GLuint shader = glCreateShader(kind == eShaderVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The driver may report a length of 0, so at least one zero byte is kept. The length
        // counts the terminator, and copying through c_str() below leaves it out before the
        // trailing newlines and spaces are cut.
        std::string text2(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text2.data());
        if (log) {
            *log = text2.c_str();
            while (!log->empty() && (log->back() == '\n' || log->back() == ' '))
                log->pop_back();
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles at creation, so a bad shader fails here and not at its first draw. Linking waits until
// UseProgram meets the pair. The serial given to each shader forms half of the program key there,
// and the text is handed on because PixelForm builds its forms from it.
GfxResult GLDevice::CreateShader(GfxShaderKind wanted, const GfxShaderCode& code, GfxShader** out)
{
    if (out)
        *out = nullptr;
    GfxShaderVersion version = 0;
    if (out == nullptr || !GfxAcceptsShaderCode(mCaps, wanted, code, version) || !MakeCurrent())
        return eResultInvalidCall;
    std::string log;
    // The view carries its length, so the code needs no terminating zero.
    const std::string_view text(static_cast<const char*>(code.mpData), code.mSize);
    uint32_t shader = CompileShader(wanted, GLShaderSource::Wrap(wanted, text), &log);
    if (!shader) {
        ConsolePrintf(0, "Render", "A %s shader does not compile: %s\n", wanted == eShaderVertex ? "vertex" : "pixel",
                      log.c_str());
        return eResultInvalidCall;
    }
    *out = new GLShader(this, wanted, version, shader, mNextShaderSerial++, text);
    return eResultOk;
}

GfxResult GLDevice::CreateQuery(GfxQueryType type, GfxQuery** out)
{
    if (out)
        *out = nullptr;
    // Occlusion is the one query type supported; others are refused before a GL name is made.
    if (out == nullptr || type != eQueryOcclusion || !MakeCurrent())
        return eResultInvalidCall;
    GLuint query = 0;
    glGenQueries(1, &query);
    *out = new GLQuery(this, type, query);
    return eResultOk;
}
