// What glows, into the glow target; opaque geometry covers glow behind it.
#pragma velmora_effect SceneGlow
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/SceneGlow.glsl"

#if defined(PIXEL)
float GlowAlpha()
{
    return 1.0;
}
#endif
