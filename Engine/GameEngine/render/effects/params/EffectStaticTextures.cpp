/*
 * Owns the single shared instance, built on the first Get call.
 */
#include "render/effects/params/EffectStaticTextures.h"

EffectStaticTextures& EffectStaticTextures::Get()
{
    static EffectStaticTextures textures;
    return textures;
}
