// The cartoon material.
#pragma velmora_effect NPRendering
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_ship _OUT
#pragma velmora_ship _SKN _OUT
#pragma velmora_variance _FOG _AFOG _CC _A _ATST

#include "include/CartoonMaterial.glsl"

#if defined(PIXEL)
vec3 Reflection(vec3 toEye, vec3 normal, float albedoAlpha)
{
    return vec3(0.0);
}
#endif
