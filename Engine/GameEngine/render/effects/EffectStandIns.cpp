// Stand-ins for the texture and vertex-array classes (docs/stand-ins.md):
// without them no texture has a device texture and no vertex array binds.
#include "render/effects/EffectStandIns.h"

GfxTexture* GetEffectTexture(Z6Texture* /*texture*/, Z6SamplerStateBlock& samplerBlock)
{
    samplerBlock = Z6SamplerStateBlock::sDefaultBlock;
    return nullptr;
}

EffectVertexSource* GetEffectVertexSource(Z6VertexArray* /*vertices*/)
{
    return nullptr;
}
