// Glow of blended geometry, with the texture's alpha for the draw's blend.
#pragma velmora_effect SceneGlowAlphaBlend
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/SceneGlow.glsl"

#if defined(PIXEL)
float GlowAlpha()
{
    return MaterialAlpha();
}
#endif
