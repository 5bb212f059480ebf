/*
 * Carries matrices, a colour, a texture and screen constants into an effect's shader parameters.
 * The blocks that hold values hash them once, in the constructor, and write them out later in
 * Apply, so a member changed after construction leaves the hash out of date. The screen-space
 * block holds no values and reads RenderDevice's shared state at the moment it is applied.
 */
#include "render/screenspace/ScreenSpaceParameterBlocks.h"

#include <cstring>

#include "render/device/RenderDevice.h"
#include "render/effects/Fnv1.h"
#include "render/effects/ShaderParameters.h"
#include "render/effects/Z6Effect.h"
#include "render/targets/Z6RenderTarget.h"

namespace {

// The raw bits are folded, not the numeric values, so 0.0 and -0.0 hash differently though they
// compare equal. The memcpy reads those bits without breaking the aliasing rules.
void FoldFloats(uint32_t& hash, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof(bits));
        Fnv1Fold(hash, bits);
    }
}

} // namespace

QuadMatricesBlock::QuadMatricesBlock(const Matrix4& world, const Matrix4& viewProjection)
    : mWorld(world), mViewProjection(viewProjection)
{
    mHash = kFnv1OffsetBasis;
    // All 16 floats are read from the first element on, which relies on the matrix being stored
    // without gaps. The fold depends on order, so world must stay ahead of view-projection for
    // equal blocks to hash alike.
    FoldFloats(mHash, &mWorld.m[0][0], 16);
    FoldFloats(mHash, &mViewProjection.m[0][0], 16);
}

void QuadMatricesBlock::Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const
{
    // World stands on the left because vectors are rows here, with the translation in the fourth
    // row.
    const Matrix4 worldViewProjection = mWorld * mViewProjection;
    effect.SetMatrix(eShaderParam_sWorldMatrix, &mWorld.m[0][0]);
    effect.SetMatrix(eShaderParam_sWorldViewProjectionMatrix, &worldViewProjection.m[0][0]);
}

QuadMaterialBlock::QuadMaterialBlock(const Color& diffuse) : mDiffuse(diffuse)
{
    mHash = kFnv1OffsetBasis;
    const float values[4] = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    FoldFloats(mHash, values, 4);
}

void QuadMaterialBlock::Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const
{
    effect.SetColor(eShaderParam_sMaterialDiffuseColor, mDiffuse, false);
}

QuadTexturesBlock::QuadTexturesBlock(Z6Texture* diffuseMap) : mpDiffuseMap(diffuseMap)
{
    mHash = kFnv1OffsetBasis;
    // The texture is identified by its address, not its contents. Widening to 64 bits before the
    // shift keeps it defined where pointers have 32 bits; the upper half is then 0.
    const auto address = reinterpret_cast<uintptr_t>(diffuseMap);
    Fnv1Fold(mHash, uint32_t(address));
    Fnv1Fold(mHash, uint32_t(uint64_t(address) >> 32));
}

void QuadTexturesBlock::Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const
{
    effect.SetTextureIfAny(eShaderParam_sDiffuseMap, mpDiffuseMap);
}

ScreenSpaceBlock::ScreenSpaceBlock()
{
    // The values are read when applied: the hash only tells blocks of
    // different passes apart.
    mHash = kFnv1OffsetBasis;
    Fnv1Fold(mHash, uint32_t(RenderDevice::sRunningAfterEffectId));
    Fnv1Fold(mHash, uint32_t(RenderDevice::sCurrentTargetSlot));
}

void ScreenSpaceBlock::Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const
{
    SetScreenSpaceConstants(effect);
}

void SetScreenSpaceConstants(Z6Effect& effect)
{
    // Without an input in slot 0 the render target map is not set at all, while the other
    // constants still are.
    if (Z6RenderTarget* input = RenderDevice::GetSlotInput(0))
        effect.SetTexture(eShaderParam_sRenderTargetMap, &input->GetTexture());
    // The first two components are the texel size, the last two the back buffer's width and height
    // in pixels.
    const float params[4] = {RenderDevice::sTexelSize.x, RenderDevice::sTexelSize.y,
                             float(RenderDevice::sBackbufferWidth), float(RenderDevice::sBackbufferHeight)};
    effect.SetVector(eShaderParam_sBackbufferParams, params);
    effect.SetFloat(eShaderParam_sScreenAspectRatio, RenderDevice::GetAspectRatio());
}
