#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxSystem.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "render/device/DebugFonts.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "shell/tests/ShellTestSupport.h"

namespace render_test {

// A game window whose client area the test sets.
class SizedWindow : public shell_test::StubWindow {
public:
    SizedWindow(int width, int height) { SetClientRect(Rect{0, 0, width, height}); }
};

// An engine with an empty preference set and a recording graphics system
// for the device; the device is shut down after each test.
class RenderDeviceTest : public shell_test::EngineTest {
protected:
    void SetUp() override
    {
        shell_test::EngineTest::SetUp();
        mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
        UseSystem();
        mpSettings = &NewSet("rendering_system.prop");
    }

    void TearDown() override
    {
        RenderDevice::Shutdown();
        mTestDevice.End();
        shell_test::EngineTest::TearDown();
    }

    // The system gets a reference of its own: creation may release it.
    void UseSystem() { mTestDevice.UseSystem(*mSystem); }

    RecordingAdapter& Adapter() { return mSystem->mAdapters.at(0); }
    RecordingDevice* Device() const { return static_cast<RecordingDevice*>(RenderDevice::GetDevice()); }

    // Creation with only its own console lines captured.
    bool Create()
    {
        mCapture.Clear();
        return RenderDevice::CreateDevice(nullptr);
    }

    // A windowed device of the preference's size (800 x 450 by default).
    void CreateWindowed()
    {
        mpPrefs->SetKeyValue<bool>("Windowed", true, true);
        ASSERT_TRUE(Create());
        mCapture.Clear();
        Device()->GetTrace().Clear();
    }

    // The lines, without the effect manager's reports of missing effect
    // files (creation probes the effect quality level, and these tests have
    // no effect files) and the bump lookup's, which every creation makes.
    std::vector<std::string> ConsoleTexts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.text.rfind("Failed to load effect ", 0) != 0 && line.text.rfind("Setup Bumpmap Lookup: ", 0) != 0)
                texts.push_back(line.text);
        return texts;
    }

    ScopedTestDevice mTestDevice;
    GfxRef<RecordingSystem> mSystem;
    // "rendering_system.prop", empty.
    PropertySet* mpSettings = nullptr;
};

} // namespace render_test
