// Screen-space motion of opaque geometry, for motion blur.
#pragma velmora_effect SceneVelocity
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/SceneVelocity.glsl"

#if defined(PIXEL)
float Coverage()
{
    return 1.0;
}
#endif
