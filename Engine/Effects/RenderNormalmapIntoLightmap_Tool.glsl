// A content tool's pass: bakes the object-space normal (from the normal map
// with _BMP) into the light map's texture space, packed into 0..1.
#pragma velmora_effect RenderNormalmapIntoLightmap_Tool
#pragma velmora_ship
#pragma velmora_ship _BMP

#if defined(VERTEX)
layout(location = VELMORA_LOC_NORMAL) in vec3 aNormal;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
layout(location = VELMORA_LOC_TEXCOORD2) in vec2 aLightmapCoord;
#if defined(_BMP)
layout(location = VELMORA_LOC_TANGENT) in vec4 aTangent;
out vec4 vTangent;
#endif
out vec3 vNormal;
out vec2 vTexCoord;
void main()
{
    vNormal = aNormal;
    vTexCoord = aTexCoord;
#if defined(_BMP)
    vTangent = aTangent;
#endif
    gl_Position = vec4(aLightmapCoord.x * 2.0 - 1.0, 1.0 - aLightmapCoord.y * 2.0, 0.5, 1.0);
}
#endif

#if defined(PIXEL)
#include "include/NormalMapping.glsl"
in vec3 vNormal;
in vec2 vTexCoord;
void main()
{
    vec3 normal = normalize(vNormal);
#if defined(_BMP)
    normal = ApplyBump(normal, TangentBump(vTexCoord));
#endif
    oC0 = vec4(normal * 0.5 + 0.5, 1.0);
}
#endif
