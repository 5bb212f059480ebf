#pragma once

#include <string>

#include "render/device/RenderDevice.h"
#include "render/effects/EffectSelection.h"
#include "render/tests/effects/EffectManagerDouble.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace renderfn_test {

using scriptfunctions_test::Line;
using scriptfunctions_test::Lines;

// The probe effect of each effect quality level, best first.
inline const std::string kQualityProbes[] = {kProbeQ4, kProbeQ3, kProbeQ2, kProbeQ1};

// Script functions of the render group; the render settings they change are
// put back as a process starts with them.
class RenderFunctionTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    void TearDown() override
    {
        {
            EffectManagerDouble manager;
            manager.mValid.insert({kProbeQ4, kProbeVariance});
            RenderDevice::SetCurQualityLevel(9);
        }
        RenderDevice::SetFXShadowsQuality(1);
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
