#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/recording/RecordingAdapter.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/textures/Z6Texture.h"
#include "support/ConsoleCapture.h"

namespace texture_test {

using Bytes = std::vector<uint8_t>;

// A recording device installed as the render device while the scope lives.
struct RecordingDeviceScope {
    RecordingDeviceScope()
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        mDevice = RecordingDevice::Create(64, 48);
        mDevice->GetTrace().SetEnabled(false);
        mTestDevice.Lend(mDevice.Get());
    }
    RecordingDeviceScope(const RecordingDeviceScope&) = delete;
    RecordingDeviceScope& operator=(const RecordingDeviceScope&) = delete;

    ScopedTestDevice mTestDevice;
    GfxRef<RecordingDevice> mDevice;
};

// A recording device installed as the render device for the test's length.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScope = std::make_unique<RecordingDeviceScope>();
        mDevice = mScope->mDevice.Get();
    }
    void TearDown() override { mScope.reset(); }

    std::unique_ptr<RecordingDeviceScope> mScope;
    RecordingDevice* mDevice = nullptr;
    velmora_test::ConsoleCapture mCapture;
};

// A recording device of `adapter`'s answers with an X8R8G8B8 back buffer of
// the size, its trace off; null when the adapter refuses it.
inline GfxRef<RecordingDevice> MakeDevice(const RecordingAdapter& adapter, uint32_t width = 16, uint32_t height = 16)
{
    GfxPresentParams params;
    params.mBackBufferWidth = width;
    params.mBackBufferHeight = height;
    params.mBackBufferFormat = eFormatX8R8G8B8;
    RecordingDevice* device = nullptr;
    if (GfxFailed(RecordingDevice::Create(adapter, 0, params, &device)))
        return GfxRef<RecordingDevice>();
    device->GetTrace().SetEnabled(false);
    return GfxRef<RecordingDevice>::Adopt(device);
}

inline Bytes Write(Z6Texture& texture)
{
    MetaStreamMemory stream;
    EXPECT_EQ(Z6Texture::MetaOperation_Serialize(&texture, GetMetaClassDescription<Z6Texture>(), nullptr, &stream),
              eMetaOp_Succeed);
    return stream.GetBytes();
}

// Reads `bytes` into `texture`; true when the texture read and the stream is sound.
inline bool Read(Z6Texture& texture, const Bytes& bytes)
{
    MetaStreamMemory stream(bytes.data(), bytes.size());
    const MetaOpResult result =
        Z6Texture::MetaOperation_Serialize(&texture, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
    return result == eMetaOp_Succeed && !stream.HasFailed();
}

// Level `level` of the texture's device texture as 32-bit texels (4-byte formats).
inline std::vector<uint32_t> Texels(Z6Texture& texture, uint32_t level = 0)
{
    std::vector<uint32_t> out;
    GfxTexture* device = texture.GetD3DTexture();
    if (!device)
        return out;
    GfxSurfaceDesc desc;
    GfxLockedRect rect;
    device->GetLevelDesc(level, desc);
    if (GfxFailed(device->LockRect(level, rect, nullptr, eLockReadOnly)))
        return out;
    for (uint32_t y = 0; y < desc.mHeight; ++y)
        for (uint32_t x = 0; x < desc.mWidth; ++x) {
            const uint8_t* t = static_cast<const uint8_t*>(rect.mpBits) + size_t(y) * rect.mPitch + x * 4;
            out.push_back(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
        }
    device->UnlockRect(level);
    return out;
}

// Fills level 0 of an A8R8G8B8 texture with texel (x, y) = seed + x + 16 y, alpha 255.
inline void FillPattern(Z6Texture& texture, uint32_t seed)
{
    void* data = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    for (uint32_t y = 0; y < texture.mHeight; ++y)
        for (uint32_t x = 0; x < texture.mWidth; ++x) {
            const uint32_t value = 0xFF000000u | ((seed + x + 16 * y) & 0xFFFFFF);
            uint8_t* t = static_cast<uint8_t*>(data) + size_t(y) * pitch + x * 4;
            for (int b = 0; b < 4; ++b)
                t[b] = uint8_t(value >> (8 * b));
        }
    texture.UnlockRect(0);
}

// A one-level A8R8G8B8 texture of `width` x 1 whose level 0 holds `bytes`.
inline void MakeRow(Z6Texture& texture, const char* name, uint32_t width, const std::vector<uint8_t>& bytes)
{
    texture.mName = name;
    texture.Create(width, 1, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(texture.LockRect(0, &data, &pitch));
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(data));
    texture.UnlockRect(0);
}

} // namespace texture_test
