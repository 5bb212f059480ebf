#pragma once

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "render/instances/RenderInstParameterBlock.h"

class Z6Texture;

// What the screen-space draws hand their effect until the effect parameter
// blocks exist: the world and view-projection matrices, the diffuse colour,
// the diffuse map and the few after-effect constants the full-screen passes
// read. Each computes its hash from its values. Listed in docs/stand-ins.md.
class QuadMatricesBlock : public RenderInstParameterBlock {
public:
    QuadMatricesBlock(const Matrix4& world, const Matrix4& viewProjection);
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override;
    Matrix4 mWorld;
    Matrix4 mViewProjection;
};

class QuadMaterialBlock : public RenderInstParameterBlock {
public:
    explicit QuadMaterialBlock(const Color& diffuse);
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override;
    Color mDiffuse;
};

class QuadTexturesBlock : public RenderInstParameterBlock {
public:
    explicit QuadTexturesBlock(Z6Texture* diffuseMap);
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override;
    Z6Texture* mpDiffuseMap;
};

// Reads the render settings when applied, like the block it stands for.
class ScreenSpaceBlock : public RenderInstParameterBlock {
public:
    ScreenSpaceBlock();
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override;
};

// The constants a screen-space pass needs: the slot-0 input as the render
// target map, the texel size and the aspect ratio.
void SetScreenSpaceConstants(Z6Effect& effect);
