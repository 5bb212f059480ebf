// The cartoon material with an environment map reflected over its shades
// by the texture's alpha.
#pragma velmora_effect NPRenderingEnv
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_ship _OUT
#pragma velmora_ship _SKN _OUT
#pragma velmora_variance _FOG _AFOG _CC _A _ATST

#include "include/CartoonMaterial.glsl"

#if defined(PIXEL)
uniform sampler2D sReflectionMap;
uniform vec4 sEnvMapX;
uniform vec4 sEnvMapY;
vec3 Reflection(vec3 toEye, vec3 normal, float albedoAlpha)
{
    vec3 reflected = reflect(-toEye, normal);
    return texture(sReflectionMap, vec2(dot(reflected, sEnvMapX.xyz), dot(reflected, sEnvMapY.xyz)) * 0.5 + 0.5).rgb *
           albedoAlpha;
}
#endif
