/*
 * Copies after-effect settings and 2D shadow strengths into the shared screen-space frame values.
 * The cartoon switch is also kept in the device state, so both copies must be written together.
 */
#include "render/DeviceRender.h"
#include "render/device/RenderDeviceInternals.h"

#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "scene/render/SceneAfterEffects.h"

void DeviceRender::SetAfterEffects(const SceneAfterEffects& effects)
{
    ScreenSpaceFrameValues::Get().mAfterEffects = effects;
    RenderDeviceInternals::State().mFXCartoonEnabled = effects.mbCartoonEnabled;
}

void DeviceRender::Set2DShadowIntensities(float background, float contour)
{
    ScreenSpaceFrameValues& values = ScreenSpaceFrameValues::Get();
    values.mBackgroundStrength = background;
    values.mContourStrength = contour;
}
