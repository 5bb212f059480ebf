#pragma once

// What effects need of textures and vertex arrays before those classes
// exist (listed in docs/stand-ins.md); the part that builds each class
// replaces its body in EffectStandIns.cpp.

#include "render/states/Z6SamplerStateBlock.h"

class EffectVertexSource;
class GfxTexture;
class Z6Texture;
class Z6VertexArray;

// The texture's device texture (null when it has none) and its sampler block.
GfxTexture* GetEffectTexture(Z6Texture* texture, Z6SamplerStateBlock& samplerBlock);
// The vertex array as effects bind it; null for none.
EffectVertexSource* GetEffectVertexSource(Z6VertexArray* vertices);
