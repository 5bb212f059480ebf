#pragma once

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "resource/ObjCacheMgr.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "shell/GameEngine.h"

namespace renderfn_test {

using scriptfunctions_test::Line;
using scriptfunctions_test::Lines;

// The probe effect of each effect quality level, best first.
inline const std::string kQualityProbes[] = {kProbeQ4, kProbeQ3, kProbeQ2, kProbeQ1};

// The settings the render group's functions change, as a process starts with
// them (the quality level as the best one leaves it).
inline void ResetRenderSettings()
{
    {
        EffectManagerDouble manager;
        manager.mValid.insert({kProbeQ4, kProbeVariance});
        RenderDevice::SetCurQualityLevel(9);
    }
    RenderDevice::SetBackBufferSize(0, 0);
    RenderDevice::SetGamma(0.5f);
    RenderDevice::SetSelectDimAmount(0.0f);
    RenderDevice::SetAfterEffectsEnabled(true);
    GameEngine::SetRenderingEnabled(true);
    ObjCacheMgr::ClearFrameRenderHold();
}

// Script functions of the render group, with the render library's types
// (textures, effect binaries) and the device as the render seam.
class RenderFunctionTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        scriptfunctions_test::ScriptFunctionTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eRender>();
        InstallRender();
    }

    void TearDown() override
    {
        UninstallRender();
        ResetRenderSettings();
        scriptfunctions_test::ScriptFunctionTest::TearDown();
    }

    // Every effect quality level can be selected.
    static void AllLevelsValid(EffectManagerDouble& manager)
    {
        for (const std::string& probe : kQualityProbes)
            manager.mValid.insert({probe, kProbeVariance});
    }
};

} // namespace renderfn_test
