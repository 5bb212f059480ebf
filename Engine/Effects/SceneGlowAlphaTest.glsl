// Glow of alpha-tested geometry, the texture's alpha going to the device's
// alpha test.
#pragma velmora_effect SceneGlowAlphaTest
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/SceneGlow.glsl"

#if defined(PIXEL)
float GlowAlpha()
{
    return MaterialAlpha();
}
#endif
