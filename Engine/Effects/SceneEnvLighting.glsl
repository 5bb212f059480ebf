// Environment lighting: the harmonic light of the scene on each pixel, with
// the normal either the mesh's or, when spherical normals are on, the
// direction from the pivot point, so a mass of foliage lights as one ball.
#pragma velmora_effect SceneEnvLighting
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/LitMeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform vec4 sEnvLightPivotPoint;
uniform float sEnvLightUseSphericalNormals;
#include "include/ShLighting.glsl"
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexCoord;
void main()
{
    vec3 fromPivot = vPosition - sEnvLightPivotPoint.xyz;
    vec3 spherical = length(fromPivot) > 1e-6 ? normalize(fromPivot) : normalize(vNormal);
    vec3 normal = sEnvLightUseSphericalNormals > 0.5 ? spherical : normalize(vNormal);
    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
    oC0 = vec4(albedo.rgb * ShDiffuse(normal), albedo.a);
}
#endif
