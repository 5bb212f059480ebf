// Renders the object's lighting into its own texture space (the first
// texture coordinates placed over the target), for subsurface scattering to
// blur: ambient, harmonics and the four light slots, with the normal map's
// detail with _BMP; _AO takes the occluded share of the ambient away.
#pragma velmora_effect DynamicLightMap
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_ship _BMP
#pragma velmora_ship _SKN _BMP
#pragma velmora_variance _AO

#if defined(VERTEX)
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_NORMAL) in vec3 aNormal;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
#if defined(_BMP)
layout(location = VELMORA_LOC_TANGENT) in vec4 aTangent;
out vec4 vTangent;
#endif
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTexCoord;
#include "include/MeshSkinning.glsl"
void main()
{
    vPosition = SkinPoint(aPosition);
    vNormal = SkinVector(aNormal);
    vTexCoord = aTexCoord;
#if defined(_BMP)
    vTangent = vec4(SkinVector(aTangent.xyz), aTangent.w);
#endif
    // Texture rows run downwards, clip space upwards.
    gl_Position = vec4(aTexCoord.x * 2.0 - 1.0, 1.0 - aTexCoord.y * 2.0, 0.5, 1.0);
}
#endif

#if defined(PIXEL)
#include "include/NormalMapping.glsl"
#include "include/AmbientOcclusion.glsl"
#include "include/ShLighting.glsl"
#include "include/PointLights.glsl"
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexCoord;
void main()
{
    vec3 normal = normalize(vNormal);
#if defined(_BMP)
    normal = ApplyBump(normal, TangentBump(vTexCoord));
#endif
    oC0 = vec4(OccludeAmbient(ShDiffuse(normal)) + PointLightsDiffuse(vPosition, normal), 1.0);
}
#endif
