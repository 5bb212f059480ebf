#pragma once

#include "Platform/gfx/gl/tests/GLTestDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/effect/EffectLayerState.h"

// The render device lent the test's GL device at shader level 3, with the
// effects' layer state fresh before and after each test.
class HlslEffectGLTest : public gl_test::GLDeviceTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        mTestDevice.Lend(mDevice.Get());
        mTestDevice.State().mVertexShaderLevel = mTestDevice.State().mPixelShaderLevel = 3;
        EffectLayerState::Get().Reset();
    }
    void TearDown() override
    {
        EffectLayerState::Get().Reset();
        mTestDevice.Lend(nullptr);
        GLDeviceTest::TearDown();
    }
};
