/*
 * Runs the base fixture's scenes on an OpenGL device by overriding the device hook, then reads the
 * back buffer into an image that tests probe or compare with a stored PNG.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/image/Image.h"
#include "renderobjects/tests/meshobject/MeshScene.h"
#include "support/ImageCompare.h"

namespace meshscene_test {

// Mesh scenes on the headless OpenGL device (Mesa's llvmpipe), read back as
// an image.
class MeshSceneGLTest : public MeshSceneTest {
protected:
    GfxDevice* SceneDevice() override { return mGL.Get(); }

    void SetUp() override
    {
        std::string error;
        // Made before the base SetUp, which lends SceneDevice() to the renderer and queries its
        // caps.
        mGL = GLDevice::CreateHeadless(kWidth, kHeight, &error);
        ASSERT_TRUE(mGL) << error;
        MeshSceneTest::SetUp();
    }

    void TearDown() override
    {
        // The base teardown comes first, so GL errors raised while it releases resources are
        // counted below too.
        MeshSceneTest::TearDown();
        // Null when creation failed in SetUp, since TearDown still runs then.
        if (mGL) {
            EXPECT_EQ(mGL->TakeGLErrors(), 0u);
        }
    }

    Image ReadBack()
    {
        Image image;
        GfxRef<GfxSurface> back;
        // Holds the last frame's picture because Frame() leaves out the present.
        mGL->GetBackBuffer(back.ReleaseAndGetAddressOf());
        EXPECT_TRUE(back && mGL->ReadSurface(back.Get(), image));
        return image;
    }

    ::testing::AssertionResult MatchesReference(const char* name, velmora_test::ImageTolerance tolerance = {4, 8})
    {
        const Image image = ReadBack();
        if (image.GetWidth() == 0)
            return ::testing::AssertionFailure() << "the back buffer cannot be read";
        return velmora_test::MatchesReferencePng(image.GetLevel(0),
                                                 std::string(VELMORA_SOURCE_DIR) +
                                                     "/Engine/GameEngine/renderobjects/tests/meshobject/images/" + name,
                                                 tolerance);
    }

    GfxRef<GLDevice> mGL;
};

} // namespace meshscene_test
