// Screen-space motion of blended geometry, with the texture's alpha for the
// draw's blend or alpha test.
#pragma velmora_effect SceneVelocityAlpha
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/SceneVelocity.glsl"

#if defined(PIXEL)
#include "include/MaterialAlpha.glsl"
float Coverage()
{
    return MaterialAlpha();
}
#endif
