/*
 * Records the requested quality level, mirrors its post-processing setting and returns what
 * selecting the effect level gives back.
 */
#include "render/device/RenderDevice.h"
#include "render/effects/selection/EffectSelection.h"

int RenderDevice::SetCurQualityLevel(int level)
{
    sState.mCurQualityLevel = level;
    const RenderQualitySettings settings = GetRenderQualitySettings(level);
    sState.mPostProcessingQuality = settings.mPostProcessing;
    return SelectEffectQualityLevel(settings.mEffectQualityStart);
}
