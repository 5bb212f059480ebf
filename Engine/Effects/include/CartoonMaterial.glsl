// The body of the cartoon materials: the light at each pixel (ambient,
// harmonics and the four light slots) picks a shade from the material's
// ramp; with _OUT the silhouette takes the material's outline colour. The
// source that includes this defines, after it,
// `vec3 Reflection(vec3 toEye, vec3 normal, float albedoAlpha)`.
#include "include/LitMeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform sampler2D sCartoonLightingMap;
uniform vec4 sMaterialDiffuseColor;
uniform vec4 sCameraPosition;
#if defined(_OUT)
uniform vec4 sMaterialSilhouetteColor;
uniform float sMaterialSilhouetteSize;
#endif

#include "include/ShLighting.glsl"
#include "include/PointLights.glsl"
#include "include/MaterialFinish.glsl"
vec3 Reflection(vec3 toEye, vec3 normal, float albedoAlpha);
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexCoord;
void main()
{
    vec3 normal = normalize(vNormal);
    vec3 light = ShDiffuse(normal) + PointLightsDiffuse(vPosition, normal);
    // The ramp turns the light's brightness into the material's few shades.
    float brightness = clamp(max(max(light.r, light.g), light.b), 0.0, 1.0);
    vec3 shade = texture(sCartoonLightingMap, vec2(brightness, 0.5)).rgb * light / max(brightness, 0.001);
    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
    vec3 colour = albedo.rgb * shade;
    vec3 toEye = normalize(sCameraPosition.xyz - vPosition);
    colour += Reflection(toEye, normal, albedo.a);
#if defined(_OUT)
    // The silhouette: where the surface turns away from the eye.
    if (abs(dot(normal, toEye)) < sMaterialSilhouetteSize)
        colour = sMaterialSilhouetteColor.rgb;
#endif
    oC0 = FinishMaterial(colour, albedo.a);
}
#endif
