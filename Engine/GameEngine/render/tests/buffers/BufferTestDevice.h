#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "support/ConsoleCapture.h"
#include "support/GLDriverPin.h"

namespace render_test {

enum class BufferDevice { eRecording, eGL };

inline std::string DeviceName(const ::testing::TestParamInfo<BufferDevice>& info)
{
    return info.param == BufferDevice::eGL ? "GL" : "Recording";
}

// RenderDevice::sDevice for buffer tests: a recording device, or a headless
// OpenGL one on SDL's offscreen driver; the base vertex encodings (every
// quantised type but unsigned bytes to floats).
class BufferDeviceScope {
public:
    void Begin(BufferDevice kind)
    {
        std::copy(std::begin(RenderDevice::sVertexComponentEncoding), std::end(RenderDevice::sVertexComponentEncoding),
                  mSavedEncodings);
        SetEncodings({0, 1, 1, 3, 1, 1, 1});
        if (kind == BufferDevice::eGL) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            std::string error;
            mGL = GLDevice::CreateHeadless(8, 8, &error);
            ASSERT_TRUE(mGL) << error;
            velmora_test::PinGLDriver();
            RenderDevice::sDevice = mGL.Get();
        } else {
            mRecording = RecordingDevice::Create();
            RenderDevice::sDevice = mRecording.Get();
        }
    }
    void End()
    {
        RenderDevice::sDevice = nullptr;
        std::copy(std::begin(mSavedEncodings), std::end(mSavedEncodings), RenderDevice::sVertexComponentEncoding);
        mGL.Reset();
        mRecording.Reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    static void SetEncodings(std::initializer_list<int> encodings)
    {
        std::copy(encodings.begin(), encodings.end(), RenderDevice::sVertexComponentEncoding);
    }

    GfxRef<RecordingDevice> mRecording;
    GfxRef<GLDevice> mGL;
    // What the buffers say, on the thread that counts as the main one.
    velmora_test::ConsoleCapture mCapture;

private:
    int mSavedEncodings[RenderDevice::kVertexComponentEncodings] = {};
};

// Each test once per device.
class BufferDeviceTest : public ::testing::TestWithParam<BufferDevice> {
protected:
    void SetUp() override { mScope.Begin(GetParam()); }
    void TearDown() override { mScope.End(); }
    BufferDeviceScope mScope;
};

// The recording device alone, for what only it can script or show.
class RecordingBufferTest : public ::testing::Test {
protected:
    void SetUp() override { mScope.Begin(BufferDevice::eRecording); }
    void TearDown() override { mScope.End(); }
    RecordingDevice& Device() { return *mScope.mRecording; }
    BufferDeviceScope mScope;
};

} // namespace render_test
