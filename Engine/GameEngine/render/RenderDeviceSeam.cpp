/*
 * Stores after-effect settings and 2D shadow strengths in the shared screen-space frame values,
 * and sets the device's static cartoon flag from the same settings so the two agree.
 */
#include "render/RenderDeviceSeam.h"

#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "scene/render/SceneAfterEffects.h"

void RenderDeviceSeam::SetAfterEffects(const SceneAfterEffects& effects)
{
    ScreenSpaceFrameValues::Get().mAfterEffects = effects;
    RenderDevice::sFXCartoonEnabled = effects.mbCartoonEnabled;
}

void RenderDeviceSeam::Set2DShadowIntensities(float background, float contour)
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mBackgroundStrength = background;
    values.mContourStrength = contour;
}
