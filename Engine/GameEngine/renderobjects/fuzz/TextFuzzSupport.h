#pragma once

#include "core/seams/ShellSeamRelay.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/font/Font.h"

namespace text_fuzz {

// Once per fuzzer: quiet engine traces, the types, and a recording device
// for the texture pages.
inline void StartTextFuzzing()
{
    class QuietTraces : public ShellSeamRelay {
    public:
        void PlatformDebugPrint(const char*) override {}
    };
    static QuietTraces sQuiet;
    ShellSeam::Install(&sQuiet);
    Thread::RecordMainThread();
    RegisterEngineTypes<EngineLibrary::eRenderObjects>();
    static GfxRef<RecordingDevice> sDevice = RecordingDevice::Create(16, 16);
    sDevice->GetTrace().SetEnabled(false);
    RenderDevice::LendDevice(sDevice.Get());
}

} // namespace text_fuzz
