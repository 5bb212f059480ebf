#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "support/ConsoleCapture.h"

namespace render_test {

enum class BufferDevice { eRecording, eGL };

inline std::string DeviceName(const ::testing::TestParamInfo<BufferDevice>& info)
{
    return info.param == BufferDevice::eGL ? "GL" : "Recording";
}

// The render device for buffer tests: a recording device, or a headless
// OpenGL one on SDL's offscreen driver; the base vertex encodings (every
// quantised type but unsigned bytes to floats).
class BufferDeviceScope {
public:
    void Begin(BufferDevice kind)
    {
        mTestDevice.emplace();
        SetEncodings({0, 1, 1, 3, 1, 1, 1});
        if (kind == BufferDevice::eGL) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            std::string error;
            mGL = GLDevice::CreateHeadless(8, 8, &error);
            ASSERT_TRUE(mGL) << error;
            mTestDevice->Lend(mGL.Get());
        } else {
            mRecording = RecordingDevice::Create();
            mTestDevice->Lend(mRecording.Get());
        }
    }
    void End()
    {
        mTestDevice.reset();
        mGL.Reset();
        mRecording.Reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    static void SetEncodings(std::initializer_list<int> encodings)
    {
        int component = 0;
        for (int encoding : encodings)
            RenderDevice::SetVertexComponentEncoding(component++, encoding);
    }

    GfxRef<RecordingDevice> mRecording;
    GfxRef<GLDevice> mGL;
    // What the buffers say, on the thread that counts as the main one.
    velmora_test::ConsoleCapture mCapture;

private:
    std::optional<ScopedTestDevice> mTestDevice;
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
