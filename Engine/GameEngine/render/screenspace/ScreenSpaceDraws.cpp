// Drawing that bypasses the render lists: whole-screen effect passes and
// textured rectangles laid out in pixels. Each builds one instance and its
// blocks on the stack and hands it straight to the effect's passes.
#include "render/screenspace/ScreenSpaceDraws.h"

#include <algorithm>

#include "core/math/Rect.h"
#include "core/math/Vector3.h"
#include "render/buffers/FullscreenQuads.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/params/Z6EffectAEScreenSpaceInterface.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/Z6RenderInst.h"
#include "render/screenspace/ProjectionCameras.h"
#include "render/textures/Z6Texture.h"
#include "scene/cameras/Camera.h"

namespace {

constexpr int kDrawLayer = 3;
constexpr uint16_t kTriangleFan = 6;
constexpr const char* kDimSelectionTexture = "DimSelection.d3dtx";

// Depth testing and depth writes are both off, so a quad covers what is already in the target and
// leaves the depth buffer as it was.
void SetFlatStates(Z6RenderStateBlock& state, int blendMode)
{
    state.SetBlendMode(blendMode, false);
    state.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1);
    state.SetRenderState(Z6RenderStateBlock::eRSZEnable, 0);
    state.SetRenderState(Z6RenderStateBlock::eRSZWrite, 0);
    state.SetRenderState(Z6RenderStateBlock::eRSZFunc, 4);
}

// A negative `pass` draws them all in order; an index at or past the pass count draws none. End
// closes the effect once, after the loop, whether or not a pass matched.
void DrawPasses(Z6Effect& effect, const Z6RenderInst& instance, int pass)
{
    const int count = effect.GetPassCount();
    for (int p = 0; p < count; ++p) {
        if (pass >= 0 && p != pass)
            continue;
        effect.BeginPass(p);
        effect.RenderInstance(instance, kDrawLayer);
        effect.EndPass();
    }
    effect.End();
}

// A slot counts as unfilled in two forms, a null pointer or the shared empty block, so a test for
// null alone would take the empty block for real matrices.
bool IsEmptySlot(const RenderInstParameterBlock* block)
{
    return !block || block == &RenderInstParameterBlock::GetEmpty();
}

// The unit quad drawn with the text effect through `projection`, the world
// placing its corners.
void DrawUnitQuad(Z6Texture* texture, const Matrix4& projection, const Matrix4& world, const Color& colour,
                  int blendMode)
{
    // Nothing to show: a missing overlay or splash image draws nothing.
    if (!texture)
        return;
    Handle<Z6EffectBinary> binary = GetEffectBinary(eEffect_Text, 0);
    Z6EffectBinary* effectBinary = binary.GetObject();
    if (!effectBinary)
        return;
    // Draws with a bit-identical projection share one camera, so repeating a layout adds nothing,
    // while each new projection adds a camera that stays until ProjectionCameras::Clear.
    Camera* camera = ProjectionCameras::ForProjection(projection);
    Z6RenderInst instance;
    Z6EffectTexturesInterface textures;
    textures.SetDiffuseMap(texture);
    // Each block is filled first and hashed last; a value set after ComputeHash would not be in
    // the hash.
    textures.ComputeHash();
    Z6EffectMatricesInterface matrices;
    matrices.mpCamera = camera;
    matrices.mWorld = world;
    matrices.ComputeHash();
    Z6EffectMaterialInterface material;
    material.mDiffuseColor = colour;
    material.ComputeHash();
    // The instance stores the addresses of blocks on this stack frame, so it must be drawn before
    // the function returns and must not be kept.
    instance.mpParams[Z6RenderInst::eParamTextures] = &textures;
    instance.mpParams[Z6RenderInst::eParamMatrices] = &matrices;
    instance.mpParams[Z6RenderInst::eParamMaterial] = &material;
    // The variance is resolved from the instance once its slots are set, and it picks which
    // variant of the effect the binary hands out, so a new block has to be added above this call.
    const uint32_t variance = instance.ResolveDefaults();
    Z6Effect* effect = effectBinary->GetEffect(variance);
    if (!effect)
        return;
    instance.mpEffect = effect;
    SetFlatStates(instance.mState, blendMode);
    instance.mpVertices = FullscreenQuads::GetUnitQuad();
    if (!instance.PushDrawEntry(kTriangleFan, 0, 2))
        return;
    // This waits until every early return is behind, so mip levels are requested only for a
    // texture that is about to be drawn.
    texture->EnsureMipLevelsLoaded();
    DrawPasses(*effect, instance, -1);
}

} // namespace

Z6Effect* RenderScreenSpacePass(const Handle<Z6EffectBinary>& effectBinary, Camera* camera, int pass,
                                const Z6RenderInst* templateInstance)
{
    // Work is done on a copy, so the slots, states and effect set below do not change the caller's
    // template.
    Z6RenderInst instance;
    if (templateInstance)
        instance = *templateInstance;
    Z6EffectAEScreenSpaceInterface screenSpace;
    screenSpace.ComputeHash();
    // This slot is replaced even when the template filled it, whereas matrices from the template
    // are kept.
    instance.mpParams[Z6RenderInst::eParamScreenSpace] = &screenSpace;
    Z6EffectMatricesInterface matrices;
    // Matrices already in the template win, and `camera` is then not used. The local block is
    // declared outside this branch because the instance points at it until the draw is done.
    if (IsEmptySlot(instance.mpParams[Z6RenderInst::eParamMatrices])) {
        // The screen quad is in clip space already: without a camera, the
        // identity projection's (a null camera reads as identity as well).
        matrices.mpCamera = camera ? camera : ProjectionCameras::ForProjection(Matrix4());
        matrices.ComputeHash();
        instance.mpParams[Z6RenderInst::eParamMatrices] = &matrices;
    }
    const uint32_t variance = instance.ResolveDefaults();
    Z6EffectBinary* binary = effectBinary.GetObject();
    Z6Effect* effect = binary ? binary->GetEffect(variance) : nullptr;
    if (!effect)
        return nullptr;
    instance.mpEffect = effect;
    SetFlatStates(instance.mState, RenderDevice::kBlendNormal);
    // A copied template may bring its own stencil setting; it is switched off here so that the
    // quad is not masked by it.
    instance.mState.SetRenderState(Z6RenderStateBlock::eRSStencilEnable, 0);
    instance.mpVertices = FullscreenQuads::GetScreenQuad();
    // The template's entries belong to it; the pass draws the quad alone.
    instance.mpDrawEntries = nullptr;
    // The entry goes in after the template's list has been dropped; if it can't be added, nothing
    // is drawn and the caller gets null.
    if (!instance.PushDrawEntry(kTriangleFan, 0, 2))
        return nullptr;
    DrawPasses(*effect, instance, pass);
    return effect;
}

// Coordinates are pixels with the origin at the bottom left and y upwards, and `position` is the
// quad's lower-left corner. Callers that measure from the top have to flip y themselves, as
// RenderCursor and RenderDimSelection do.
void RenderDevice::DrawTexturedQuad(Z6Texture* texture, float screenWidth, float screenHeight, const Vector3& position,
                                    const Vector3& scale, const Color& colour, int blendMode)
{
    Matrix4 projection;
    Matrix4::OrthographicOffCenterLH(projection, 0.0f, screenWidth, 0.0f, screenHeight, 0.0f, 1.0f);
    Matrix4 world;
    Matrix4::Scale(world, scale.x, scale.y, scale.z);
    // The translation goes into the fourth row after the scale is built, so it is not scaled
    // itself. With scale (100, 50) and position (10, 20), corner (0, 0) lands on (10, 20) and
    // corner (1, 1) on (110, 70).
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
    DrawUnitQuad(texture, projection, world, colour, blendMode);
}

void RenderDevice::GetFullscreenTextureSpan(bool keepAspect, bool flipVertical, float& left, float& right,
                                            float& bottom, float& top)
{
    float s = 1.0f;
    if (keepAspect) {
        Rect viewport;
        GetViewportRect(viewport);
        const float w = float(viewport.right - viewport.left);
        const float h = float(viewport.bottom - viewport.top);
        // An empty viewport keeps the whole image rather than dividing by 0.
        if (h > 0.0f)
            s = (w / h) / Get16By9AspectRatio();
    }
    // The span is centred on the image. A 1600 by 1200 viewport against 16:9 gives s = 0.75, so
    // 0.125 to 0.875 shows and an eighth is cut from each side. An aspect of 2 gives s = 1.125, so
    // -0.0625 to 1.0625 leaves a strip free at each side. Without keepAspect, s stays 1 and the
    // image is stretched to fit.
    left = (1.0f - s) * 0.5f;
    right = left + s;
    bottom = flipVertical ? 1.0f : 0.0f;
    top = flipVertical ? 0.0f : 1.0f;
}

void RenderDevice::RenderFullscreenTexture(Z6Texture* texture, const Color& colour, bool keepAspect, bool flipVertical)
{
    float left, right, bottom, top;
    GetFullscreenTextureSpan(keepAspect, flipVertical, left, right, bottom, top);
    Matrix4 projection;
    // The quad keeps its unit size under an identity world; cropping, side strips and the vertical
    // flip all come from the projection's bounds.
    Matrix4::OrthographicOffCenterLH(projection, left, right, bottom, top, 0.0f, 1.0f);
    DrawUnitQuad(texture, projection, Matrix4(), colour, kBlendNormal);
}

void RenderDimSelection(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Rect screen;
    // With the aspect forced, the box is measured against the current viewport and its corner is
    // used as given.
    if (RenderDeviceInternals::State().mForceAspect) {
        RenderDevice::GetCurrentViewportRect(screen);
    } else {
        RenderDevice::GetGameWindowRect(screen);
        // Only the corner is clamped, not the size, so a box may still run past the right or
        // bottom edge. The inner max keeps the upper bound from falling below 0 for an inverted
        // rectangle.
        x = std::clamp(x, 0, std::max(screen.right - screen.left, 0));
        y = std::clamp(y, 0, std::max(screen.bottom - screen.top, 0));
    }
    const int32_t screenHeight = screen.bottom - screen.top;
    Handle<Z6Texture> texture(kDimSelectionTexture);
    // The corner is turned from top-based to bottom-based: with a screen height of 720, y 100 and
    // a box height of 50, the quad spans 570 to 620, so its upper edge is 100 below the top. If
    // the texture is null, DrawUnitQuad returns without drawing.
    RenderDevice::DrawTexturedQuad(texture.GetObject(), float(screen.right - screen.left), float(screenHeight),
                                   Vector3(float(x), float(screenHeight - y - height), 0.0f),
                                   Vector3(float(width), float(height), 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f),
                                   RenderDevice::kBlendAlpha);
}
