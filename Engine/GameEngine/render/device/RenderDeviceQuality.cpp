#include "render/device/RenderDevice.h"
#include "render/effects/EffectSelection.h"

int RenderDevice::SetCurQualityLevel(int level)
{
    sCurQualityLevel = level;
    const RenderQualitySettings settings = GetRenderQualitySettings(level);
    sPostProcessingQuality = settings.mPostProcessing;
    return SelectEffectQualityLevel(settings.mEffectQualityStart);
}
