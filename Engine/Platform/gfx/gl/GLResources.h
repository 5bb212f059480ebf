#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxQuery.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "Platform/gfx/gl/GLFormatTable.h"
#include "Platform/gfx/gl/GLLightSlots.h"
#include "Platform/gfx/gl/GLShaderForms.h"

class GLDevice;

// What every resource of a GLDevice has: its device until that goes, its
// pool, and its GL objects (deleted with the resource while the device
// lives). Registered with the device from construction to destruction.
class GLResource {
public:
    GLResource(GLDevice* device, GfxPool pool);
    GLResource(const GLResource&) = delete;
    GLResource& operator=(const GLResource&) = delete;
    virtual ~GLResource();

    GLDevice* GetGLDevice() const { return mpDevice; }
    GfxPool GetPool() const { return mPool; }
    // Made by the device for itself (the back buffer, the automatic depth buffer).
    bool IsImplicit() const { return mbImplicit; }
    void SetImplicit() { mbImplicit = true; }
    // The device is going: its GL objects go with its context.
    virtual void ForgetDevice() { mpDevice = nullptr; }

protected:
    // Makes the device's context current; false once the device is gone.
    bool MakeCurrent() const;

    GLDevice* mpDevice;
    GfxPool mPool;
    bool mbImplicit = false;
};

class GLTexture;

// A 2D image: a level of a GLTexture (sharing its count), a colour buffer
// of the device's own (the back buffer: a texture, or a multisampled
// renderbuffer), a depth-stencil renderbuffer, or a system-memory surface
// that only lives in CPU memory.
class GLSurface : public GfxSurface, public GLResource {
public:
    enum Kind : uint8_t { eKindLevel, eKindColorBuffer, eKindDepthBuffer, eKindSystemMem };

    GLSurface(GLDevice* device, Kind kind, const GfxSurfaceDesc& desc);
    GLSurface(GLTexture* container, uint32_t level, const GfxSurfaceDesc& desc);
    ~GLSurface() override;

    uint32_t AddRef() override;
    uint32_t Release() override;
    GfxDevice* GetDevice() override;
    GfxResult GetDesc(GfxSurfaceDesc& out) override;
    GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) override;
    GfxResult UnlockRect() override;

    Kind GetKind() const { return mKind; }
    const GfxSurfaceDesc& Desc() const { return mDesc; }
    GLTexture* GetContainer() const { return mpContainer; }
    uint32_t GetLevel() const { return mLevel; }
    // The GL texture (levels, single-sampled colour buffers) or renderbuffer
    // (depth buffers, multisampled colour buffers) holding the image.
    uint32_t GetGLTexture() const;
    uint32_t GetGLRenderbuffer() const { return mRenderbuffer; }
    uint32_t GetSamples() const { return mSamples; }
    uint32_t GetDepthBits() const { return mDepthBits; }
    bool HasStencil() const { return mbStencil; }
    // System-memory surfaces: their bytes, rows `GetPitch` apart.
    uint8_t* GetBits() { return mBits.data(); }
    uint32_t GetPitch() const { return mPitch; }
    // Whole surface, or false for a rectangle outside it.
    bool ResolveRect(const GfxRect* rect, GfxRect& out) const;
    // Makes the GL storage; false when GL refuses it (out of memory).
    bool Allocate(const GLFormatInfo* color, uint32_t samples);
    void ForgetDevice() override;

private:
    void DeleteObjects();

    Kind mKind;
    GfxSurfaceDesc mDesc;
    GLTexture* mpContainer = nullptr;
    uint32_t mLevel = 0;
    uint32_t mTexture = 0;
    uint32_t mRenderbuffer = 0;
    uint32_t mSamples = 0;
    uint32_t mDepthBits = 0;
    bool mbStencil = false;
    std::vector<uint8_t> mBits;
    uint32_t mPitch = 0;
    bool mbLocked = false;
};

// A 2D texture with its chain of levels. Lockable textures keep a CPU copy
// of every level in the engine's format: a lock hands out those bytes and
// the unlock sends the level to GL.
class GLTexture : public GfxTexture, public GLResource {
public:
    GLTexture(GLDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, SurfaceFormat format,
              GfxPool pool, const GLFormatInfo& info);
    ~GLTexture() override;

    GfxDevice* GetDevice() override;
    uint32_t GetLevelCount() override { return uint32_t(mLevels.size()); }
    uint32_t SetLOD(uint32_t lod) override;
    uint32_t GetLOD() override { return mLod; }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) override;
    GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** out) override;
    GfxResult LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) override;
    GfxResult UnlockRect(uint32_t level) override;

    // Makes the GL texture; false when GL refuses it.
    bool Allocate();
    uint32_t GetGLTexture() const { return mTexture; }
    const GLFormatInfo& Info() const { return mInfo; }
    SurfaceFormat GetFormat() const { return mFormat; }
    bool IsRenderTarget() const { return (mUsage & eUsageRenderTarget) != 0; }
    GLSurface* Level(uint32_t level) { return mLevels[level].get(); }
    void ForgetDevice() override;

private:
    struct Copy {
        std::vector<uint8_t> mBytes;
        uint32_t mPitch = 0;
        bool mbLocked = false;
        bool mbReadOnly = false;
    };
    void Upload(uint32_t level);

    uint32_t mUsage;
    SurfaceFormat mFormat;
    GLFormatInfo mInfo;
    GfxFormatLayout mLayout;
    uint32_t mTexture = 0;
    uint32_t mLod = 0;
    std::vector<std::unique_ptr<GLSurface>> mLevels;
    std::vector<Copy> mCopies; // empty for render targets
};

// A vertex or index buffer: a GL buffer and a CPU copy that locks hand out;
// the unlock sends the locked range, and a discard lock orphans the storage.
class GLBufferMemory {
public:
    explicit GLBufferMemory(const GfxBufferDesc& desc) : mDesc(desc) {}
    ~GLBufferMemory();
    GLBufferMemory(const GLBufferMemory&) = delete;
    GLBufferMemory& operator=(const GLBufferMemory&) = delete;

    bool Allocate(uint32_t target);
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags);
    GfxResult Unlock();
    const GfxBufferDesc& Desc() const { return mDesc; }
    uint32_t GetGLBuffer() const { return mBuffer; }
    const uint8_t* Bytes() const { return mBytes.data(); }
    void Forget() { mBuffer = 0; }

private:
    GfxBufferDesc mDesc;
    uint32_t mTarget = 0;
    uint32_t mBuffer = 0;
    std::vector<uint8_t> mBytes;
    bool mbLocked = false;
    bool mbDiscard = false;
    uint32_t mLockOffset = 0;
    uint32_t mLockSize = 0;
};

template <class Interface>
class GLBuffer : public Interface, public GLResource {
public:
    GLBuffer(GLDevice* device, const GfxBufferDesc& desc) : GLResource(device, desc.mPool), mMemory(desc) {}
    ~GLBuffer() override;

    GfxDevice* GetDevice() override;
    GfxResult GetDesc(GfxBufferDesc& out) override
    {
        out = mMemory.Desc();
        return mpDevice ? eResultOk : eResultInvalidCall;
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags) override;
    GfxResult Unlock() override;

    GLBufferMemory& Memory() { return mMemory; }
    void ForgetDevice() override
    {
        mMemory.Forget();
        GLResource::ForgetDevice();
    }

private:
    GLBufferMemory mMemory;
};

using GLVertexBuffer = GLBuffer<GfxVertexBuffer>;
using GLIndexBuffer = GLBuffer<GfxIndexBuffer>;

class GLVertexDeclaration : public GfxVertexDeclaration, public GLResource {
public:
    GLVertexDeclaration(GLDevice* device, std::vector<GfxVertexElement> elements)
        : GLResource(device, ePoolManaged), mElements(std::move(elements))
    {
    }
    GfxDevice* GetDevice() override;
    GfxResult GetDeclaration(GfxVertexElement* out, uint32_t& count) override;
    const std::vector<GfxVertexElement>& Elements() const { return mElements; }

private:
    std::vector<GfxVertexElement> mElements;
};

// A compiled GL shader object of either stage; programs pairing it with a
// shader of the other stage live in the device's program cache. A pixel
// program keeps its text and its forms: for fewer light slots when it is lit
// (GLLightSlots.h) and without the device's tails its draws leave off
// (GLShaderSource.h), each compiled when a draw first needs it.
class GLShader : public GfxShader, public GLResource {
public:
    GLShader(GLDevice* device, GfxShaderKind kind, GfxShaderVersion version, uint32_t shader, uint32_t serial,
             std::string_view text);
    ~GLShader() override;
    GfxDevice* GetDevice() override;
    GfxShaderKind GetKind() override { return mKind; }
    GfxShaderVersion GetVersion() override { return mVersion; }
    uint32_t GetGLShader() const { return mShader; }
    uint32_t GetSerial() const { return mSerial; }
    const GLLightSlots& LightSlots() const { return mLightSlots; }
    const GLValueForms& ValueForms() const { return mValueForms; }
    const std::string& Text() const { return mText; }
    // The shader object of a form (GLShaderForms.h); 0 while not compiled.
    uint32_t GetFormShader(uint32_t form) const
    {
        if (form == GLShaderForm::kAsWritten)
            return mShader;
        const uint32_t* found = mFormShaders.Find(form);
        return found ? *found : 0;
    }
    void SetFormShader(uint32_t form, uint32_t shader) { mFormShaders.Add(form, shader); }
    void ForgetDevice() override
    {
        mShader = 0;
        mFormShaders.Clear();
        GLResource::ForgetDevice();
    }

private:
    GfxShaderKind mKind;
    GfxShaderVersion mVersion;
    uint32_t mShader;
    uint32_t mSerial; // the program cache's key: never reused, unlike GL names
    GLLightSlots mLightSlots;
    GLValueForms mValueForms;
    std::string mText; // only for pixel programs
    GLFormSet mFormShaders;
};

class GLQuery : public GfxQuery, public GLResource {
public:
    GLQuery(GLDevice* device, GfxQueryType type, uint32_t query)
        : GLResource(device, ePoolDefault), mType(type), mQuery(query)
    {
    }
    ~GLQuery() override;
    GfxDevice* GetDevice() override;
    GfxQueryType GetType() override { return mType; }
    uint32_t GetDataSize() override { return sizeof(uint32_t); }
    GfxResult Issue(uint32_t issueFlags) override;
    GfxResult GetData(void* data, uint32_t size, uint32_t getDataFlags) override;
    void ForgetDevice() override
    {
        mQuery = 0;
        GLResource::ForgetDevice();
    }

private:
    enum State : uint8_t { eIdle, eBuilding, eIssued };
    GfxQueryType mType;
    uint32_t mQuery;
    State mState = eIdle;
};
