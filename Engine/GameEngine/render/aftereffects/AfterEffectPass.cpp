/*
 * Draws one screen-space pass of an after effect: binds the target, clears it or holds the clear
 * back, draws over the target's viewport and puts the caller's viewport back. A held clear is
 * opened before the draw and closed by EndCoveringDraw after it, so the two must stay paired
 * around RenderScreenSpacePass.
 */
#include "render/aftereffects/AfterEffectPass.h"

#include "core/math/Color.h"
#include "render/buffers/FullscreenQuads.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/device/ViewportRect.h"
#include "render/screenspace/ScreenSpaceDraws.h"
#include "render/targets/FullTargetViewport.h"
#include "render/targets/Z6RenderTarget.h"

void DrawAfterEffectPass(Z6RenderTarget* target, bool clearTarget, const Handle<Z6EffectBinary>& effectBinary,
                         Camera* camera, int pass, bool readsTarget)
{
    if (!target)
        target = RenderDevice::GetBackBufferTarget();
    ViewportRect viewport;
    // A pass that samples its target would read the old pixels if the clear were held, and a quad
    // that misses part of the target would leave them showing.
    const bool held = clearTarget && !readsTarget && target && RenderDevice::GetDevice() &&
                      FullscreenQuads::ScreenQuadCovers(target->GetWidth(), target->GetHeight());
    if (target) {
        {
            FullTargetViewport full(*target);
            RenderDevice::SetRenderTarget(target, false, false, 0.0f, 0.0f, 0.0f, 0.0f, 0);
            if (clearTarget) {
                const Color& colour = RenderDevice::State().mClearColor;
                // A quad that will cover every pixel opaquely makes the clear
                // needless; whether it does is known only at its draw.
                if (held)
                    RenderDeviceInternals::State().mClearedTargets.HoldColorClear(
                        *RenderDevice::GetDevice(),
                        RenderDevice::ToDeviceColor(colour.r, colour.g, colour.b, colour.a));
                else
                    RenderDevice::ClearColor(false, colour.r, colour.g, colour.b, colour.a);
            }
        }
        RenderDevice::MakeViewport(target->GetWidth(), target->GetHeight(), viewport);
    } else {
        // Without a back buffer target nothing is bound; PointSampledInputs works out the same
        // viewport, so both must change together.
        RenderDevice::MakeViewport(0, 0, viewport);
    }
    ViewportRect outer;
    RenderDevice::GetViewport(outer);
    RenderDevice::SetViewport(viewport);
    RenderScreenSpacePass(effectBinary, camera, pass, nullptr);
    if (held)
        RenderDeviceInternals::State().mClearedTargets.EndCoveringDraw(*RenderDevice::GetDevice());
    RenderDevice::SetViewport(outer);
}
