/*
 * A fixture that runs the shadow manager on a headless OpenGL device, so tests can read back the
 * depths it really drew. StartDevice lends the device to the render layer, adds the built effects'
 * folder to the file system and then starts the effect manager. A test makes its light and
 * casters, calls UpdateAndDraw to fill the maps, and may call ReadMap for one map's texels.
 * TearDown takes the folder out again and checks the device for GL errors.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/image/Image.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/tests/shadows/ShadowTestSupport.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/shadows/ShadowMapDraw.h"
#include "renderobjects/tests/shadows/OrthoShadowCamera.h"
#include "scene/seams/RenderObjectsSeam.h"

namespace shadow_test {

// The shadow scene on the headless OpenGL device: the real render lists,
// the effects the build made, and shadow cameras that frame their casters.
class ShadowGLTest : public ShadowTest {
protected:
    static constexpr uint32_t kBackBufferSize = 64;

    // Gives scenes the real RenderList, so filed casters are sorted and drawn; mInstallLists puts
    // it in place for the fixture's lifetime.
    class Lists : public RenderObjectsSeam {
    public:
        std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
    };

    bool StartDevice() override
    {
        std::string error;
        mGL = GLDevice::CreateHeadless(kBackBufferSize, kBackBufferSize, &error);
        if (!mGL) {
            ADD_FAILURE() << error;
            return false;
        }
        // Shutdown releases the device's reference.
        mGL->AddRef();
        mTestDevice.Lend(mGL.Get());
        GfxCaps caps;
        if (mGL->GetDeviceCaps(caps) != eResultOk || !RenderDevice::CheckShaderCaps(caps))
            return false;
        // The device is new, so render states cached from an earlier test's device no longer
        // describe it.
        RenderDevice::InvalidateRenderStateCache();
        EffectLayerState::Get().Reset();
        RegisterEngineTypes<EngineLibrary::eResource>();
        GetMetaClassDescription<Z6EffectBinary>();
        mpEffects = new DirectoryPosix;
        mpEffects->Init(PosixFileSystem::ToEngineFolder(VELMORA_EFFECTS_DIR), false, 0);
        mFileSys.AddDirectory(mpEffects, false);
        GiveCameraAgents<OrthoShadowCamera>();
        // Comes last, once the device is lent and the effects folder can be searched.
        return Z6EffectManagerImpl::Initialize();
    }

    void TearDown() override
    {
        // The base goes first, while the folder and the device still exist. Both pointers are
        // tested because StartDevice may have returned before setting them.
        ShadowTest::TearDown();
        EffectLayerState::Get().Reset();
        if (mpEffects) {
            mFileSys.RemoveDirectory(mpEffects);
            delete mpEffects;
        }
        if (mGL) {
            EXPECT_EQ(mGL->TakeGLErrors(), 0u);
        }
    }

    // The red channel of every texel of the map's level 0, row by row.
    std::vector<float> ReadMap(Z6RenderTarget& target)
    {
        // Stays empty on failure, so callers check the size before they index it.
        std::vector<float> depths;
        GfxRef<GfxSurface> surface;
        if (target.GetTexture().GetD3DTexture()->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf()) != eResultOk)
            return depths;
        Image image;
        if (!mGL->ReadSurface(surface.Get(), image)) {
            ADD_FAILURE() << "the map cannot be read";
            return depths;
        }
        const ConstSurfaceView level = static_cast<const Image&>(image).GetLevel(0);
        // The copy below takes four bytes as one float, which only this format allows.
        if (level.mFormat != eFormatR32F) {
            ADD_FAILURE() << "the map is of format " << int(level.mFormat);
            return depths;
        }
        for (uint32_t y = 0; y < level.mHeight; ++y)
            for (uint32_t x = 0; x < level.mWidth; ++x) {
                float depth = 0.0f;
                // Rows are mPitch bytes apart, which may be more than the width: texel (2, 1) lies
                // at mPitch + 8.
                std::memcpy(&depth, level.mpData + y * level.mPitch + x * sizeof(float), sizeof(float));
                depths.push_back(depth);
            }
        return depths;
    }

    // The frame's shadow step: the maps made ready, then drawn.
    bool UpdateAndDraw()
    {
        if (!Manager().Update({}))
            return false;
        ShadowMapDraw::DrawShadowMaps(Manager());
        return true;
    }

    GfxRef<GLDevice> mGL;
    // Owned here: the file system gets the bare pointer, so it is removed there before it is
    // deleted.
    DirectoryPosix* mpEffects = nullptr;
    Lists mLists;
    // Declared after mLists, so it is destroyed before the object it points to.
    ScopedSeam<RenderObjectsSeam> mInstallLists{&mLists};
};

} // namespace shadow_test
