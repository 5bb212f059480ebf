#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/list/ListNode.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxQuery.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"

class RecordingDevice;

// What every resource of a RecordingDevice has: its device until that goes,
// its pool, and the label traces name it by ("Texture#3"). Registered with
// the device from construction to destruction.
class RecordingResource : public ListNode<RecordingResource, 0> {
public:
    RecordingResource(RecordingDevice* device, const char* kind, GfxPool pool);
    RecordingResource(const RecordingResource&) = delete;
    RecordingResource& operator=(const RecordingResource&) = delete;
    virtual ~RecordingResource();

    RecordingDevice* GetRecordingDevice() const { return mpDevice; }
    // The same, as the interface (null once the device is gone).
    GfxDevice* GetGfxDevice() const;
    const std::string& GetLabel() const { return mLabel; }
    GfxPool GetPool() const { return mPool; }
    // Made by the device for itself (the back buffer, the automatic depth
    // buffer): not the caller's to release before a reset.
    bool IsImplicit() const { return mbImplicit; }
    void SetImplicit() { mbImplicit = true; }
    // The device is being destroyed: calls answer eResultInvalidCall from now on.
    void ForgetDevice() { mpDevice = nullptr; }

protected:
    RecordingDevice* mpDevice;
    std::string mLabel;
    GfxPool mPool;
    bool mbImplicit = false;
};

class RecordingTexture;

// A surface of its own, or a level of a RecordingTexture (then it shares the
// texture's count, is not registered itself, and dies with the texture).
class RecordingSurface : public GfxSurface, public RecordingResource {
public:
    RecordingSurface(RecordingDevice* device, const char* kind, const GfxSurfaceDesc& desc, uint32_t pitchAlignment);
    RecordingSurface(RecordingTexture* container, uint32_t level, const GfxSurfaceDesc& desc, uint32_t pitchAlignment);

    uint32_t AddRef() override;
    uint32_t Release() override;
    GfxDevice* GetDevice() override;
    GfxResult GetDesc(GfxSurfaceDesc& out) override;
    GfxResult LockRect(GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) override;
    GfxResult UnlockRect() override;

    const GfxSurfaceDesc& Desc() const { return mDesc; }
    const GfxFormatLayout& Layout() const { return mLayout; }
    uint32_t GetPitch() const { return mPitch; }
    uint8_t* GetBits() { return mBits.data(); }
    bool IsLocked() const { return mbLocked; }
    RecordingTexture* GetContainer() const { return mpContainer; }
    // Render targets, depth buffers and multisampled surfaces cannot be locked.
    bool IsLockable() const;
    // Whole surface, or false for a rectangle outside it or off the block grid.
    bool ResolveRect(const GfxRect* rect, GfxRect& out) const;

private:
    void Allocate(uint32_t pitchAlignment);

    GfxSurfaceDesc mDesc;
    GfxFormatLayout mLayout;
    uint32_t mPitch = 0;
    std::vector<uint8_t> mBits;
    bool mbLocked = false;
    RecordingTexture* mpContainer = nullptr;
    uint32_t mLevel = 0;
};

class RecordingTexture : public GfxTexture, public RecordingResource {
public:
    RecordingTexture(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                     SurfaceFormat format, GfxPool pool, uint32_t pitchAlignment);
    ~RecordingTexture() override;

    GfxDevice* GetDevice() override;
    uint32_t GetLevelCount() override;
    uint32_t SetLOD(uint32_t lod) override;
    uint32_t GetLOD() override;
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc& out) override;
    GfxResult GetSurfaceLevel(uint32_t level, GfxSurface** out) override;
    GfxResult LockRect(uint32_t level, GfxLockedRect& out, const GfxRect* rect, uint32_t lockFlags) override;
    GfxResult UnlockRect(uint32_t level) override;

    RecordingSurface* GetLevel(uint32_t level) const { return level < mLevels.size() ? mLevels[level] : nullptr; }

private:
    std::vector<RecordingSurface*> mLevels; // owned
    uint32_t mLod = 0;
};

// The memory and lock state of a vertex or index buffer.
class RecordingBufferMemory {
public:
    explicit RecordingBufferMemory(const GfxBufferDesc& desc) : mDesc(desc), mBytes(desc.mSize) {}

    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags);
    GfxResult Unlock();

    const GfxBufferDesc& Desc() const { return mDesc; }
    const uint8_t* Bytes() const { return mBytes.data(); }
    bool IsLocked() const { return mbLocked; }

private:
    GfxBufferDesc mDesc;
    std::vector<uint8_t> mBytes;
    bool mbLocked = false;
};

// A vertex or index buffer (Interface: GfxVertexBuffer or GfxIndexBuffer).
template <class Interface>
class RecordingBuffer : public Interface, public RecordingResource {
public:
    RecordingBuffer(RecordingDevice* device, const char* kind, const GfxBufferDesc& desc)
        : RecordingResource(device, kind, desc.mPool), mMemory(desc)
    {
    }

    GfxDevice* GetDevice() override { return GetGfxDevice(); }
    GfxResult GetDesc(GfxBufferDesc& out) override
    {
        if (!mpDevice)
            return eResultInvalidCall;
        out = mMemory.Desc();
        return eResultOk;
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t lockFlags) override
    {
        if (mpDevice)
            return mMemory.Lock(offset, size, out, lockFlags);
        if (out)
            *out = nullptr;
        return eResultInvalidCall;
    }
    GfxResult Unlock() override { return mpDevice ? mMemory.Unlock() : eResultInvalidCall; }

    RecordingBufferMemory& Memory() { return mMemory; }

private:
    RecordingBufferMemory mMemory;
};

using RecordingVertexBuffer = RecordingBuffer<GfxVertexBuffer>;
using RecordingIndexBuffer = RecordingBuffer<GfxIndexBuffer>;

class RecordingVertexDeclaration : public GfxVertexDeclaration, public RecordingResource {
public:
    RecordingVertexDeclaration(RecordingDevice* device, std::vector<GfxVertexElement> elements);

    GfxDevice* GetDevice() override;
    GfxResult GetDeclaration(GfxVertexElement* out, uint32_t& count) override;

    // Without the end marker.
    const std::vector<GfxVertexElement>& Elements() const { return mElements; }

private:
    std::vector<GfxVertexElement> mElements;
};

class RecordingShader : public GfxShader, public RecordingResource {
public:
    RecordingShader(RecordingDevice* device, GfxShaderKind kind, GfxShaderVersion version, GfxShaderLanguage language);

    GfxDevice* GetDevice() override;
    GfxShaderKind GetKind() override { return mKind; }
    GfxShaderVersion GetVersion() override { return mVersion; }
    GfxShaderLanguage GetLanguage() const { return mLanguage; }

private:
    GfxShaderKind mKind;
    GfxShaderVersion mVersion;
    GfxShaderLanguage mLanguage;
};

// An occlusion query: after eIssueEnd it answers eResultFalse for the
// device's scripted number of polls, then the scripted sample count.
class RecordingQuery : public GfxQuery, public RecordingResource {
public:
    RecordingQuery(RecordingDevice* device, GfxQueryType type);

    GfxDevice* GetDevice() override;
    GfxQueryType GetType() override { return mType; }
    uint32_t GetDataSize() override { return 4; }
    GfxResult Issue(uint32_t issueFlags) override;
    GfxResult GetData(void* data, uint32_t size, uint32_t getDataFlags) override;

private:
    GfxQueryType mType;
    bool mbEnded = false;
    uint32_t mPollsLeft = 0;
    uint32_t mSamples = 0;
};
