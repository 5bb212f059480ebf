#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaClassDescription.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/effects/EffectLayerState.h"
#include "render/effects/EffectSelection.h"
#include "render/effects/Z6Effect.h"
#include "render/effects/Z6EffectBinary.h"
#include "render/effects/Z6EffectManagerImpl.h"
#include "render/instances/Z6RenderInst.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceRegistrations.h"
#include "support/ConsoleCapture.h"
#include "support/GLImageTest.h"

namespace effect_test {

// An A8R8G8B8 texture of `width` x `height` from `texels`, unfiltered and clamped.
inline bool MakeTexture(Z6Texture& texture, int width, int height, const std::vector<uint32_t>& texels)
{
    texture.Create(width, height, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    if (!texture.LockRect(0, &data, &pitch))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(data) + y * pitch, &texels[size_t(y * width)], size_t(width) * 4);
    texture.UnlockRect(0);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
    return texture.GetD3DTexture() != nullptr;
}

// The headless OpenGL device as the render device, with the effect manager
// loading the effects the build made from Engine/Effects.
class ShippedEffectsGLTest : public velmora_test::GLImageTest {
protected:
    static constexpr uint32_t kSize = 32;
    ShippedEffectsGLTest(uint32_t width = kSize, uint32_t height = kSize) : GLImageTest(width, height) {}

    void SetUp() override
    {
        GLImageTest::SetUp();
        if (!mDevice)
            return;
        RenderDevice::sDevice = mDevice.Get();
        RenderDevice::sVertexShaderLevel = RenderDevice::sPixelShaderLevel = 3;
        RenderDevice::sDeviceReady = true;
        // The block last applied belongs to another test's device.
        RenderDevice::InvalidateRenderStateCache();
        EffectLayerState::Get().Reset();
        MetaClassDescription::RegisterAll();
        RegisterResourceTypes();
        GetMetaClassDescription<Z6EffectBinary>();
        mpFolder = new DirectoryPosix;
        mpFolder->Init(PosixFileSystem::ToEngineFolder(VELMORA_EFFECTS_DIR), false, 0);
        mFileSys.AddDirectory(mpFolder, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpFolder);
        mpCache = std::make_unique<ObjCacheMgr>();
        ASSERT_TRUE(Z6EffectManagerImpl::Initialize());
    }
    void TearDown() override
    {
        if (mpFolder) {
            ShutdownEffectManager();
            mpCache.reset();
            mFileSys.RemoveDirectory(mpFolder);
            delete mpFolder;
        }
        EffectLayerState::Get().Reset();
        RenderDevice::sDevice = nullptr;
        RenderDevice::sDeviceReady = false;
        GLImageTest::TearDown();
    }

    // The loaded binary of a type and features at a level; null when it does not load.
    Z6EffectBinary* Binary(int type, uint32_t features, int quality)
    {
        mHandles.push_back(GetEffectBinaryForQuality(type, features, quality));
        return mHandles.back().GetObject();
    }

    void Draw(Z6Effect& effect, Z6RenderInst& instance)
    {
        ASSERT_EQ(mDevice->BeginScene(), eResultOk);
        ASSERT_EQ(effect.GetPassCount(), 1);
        effect.BeginPass(0);
        effect.RenderInstance(instance, 0);
        effect.EndPass();
        effect.End();
        ASSERT_EQ(mDevice->EndScene(), eResultOk);
    }

    velmora_test::ConsoleCapture mCapture;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = nullptr;
    std::unique_ptr<ObjCacheMgr> mpCache;
    std::vector<Handle<Z6EffectBinary>> mHandles;
};

} // namespace effect_test
