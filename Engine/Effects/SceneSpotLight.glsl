// Spot lights added over the lit scene (_1SPL to _3SPL give their count;
// none, four). Each spot projects its texture, placed by the spot's texture
// rows, through its view-projection onto the geometry in world space; the
// mask texture bounds the cone. With _MUL the spots modulate what is there
// instead (the draw's blend multiplies), so outside them the colour is white.
#pragma velmora_effect SceneSpotLight
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_variance _1SPL _2SPL _3SPL _MUL _FOG

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
uniform mat4 sWorldMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec3 vWorldPosition;
out vec2 vTexCoord;
#include "include/MeshSkinning.glsl"
#include "include/VertexFog.glsl"
void main()
{
    vec4 position = vec4(SkinPoint(aPosition), 1.0);
    gl_Position = sWorldViewProjectionMatrix * position;
    vWorldPosition = (sWorldMatrix * position).xyz;
    vTexCoord = aTexCoord;
    ComputeFog(gl_Position.w);
}
#endif

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform sampler2D sSpotMaskTexture;
uniform mat4 sLightSpot0Matrix;
uniform float sLightSpot0Intensity;
uniform vec4 sSpotTextureMatrix0_0;
uniform vec4 sSpotTextureMatrix1_0;
uniform sampler2D sSpotLight1Map;
#if !defined(_1SPL)
uniform mat4 sLightSpot1Matrix;
uniform float sLightSpot1Intensity;
uniform vec4 sSpotTextureMatrix0_1;
uniform vec4 sSpotTextureMatrix1_1;
uniform sampler2D sSpotLight2Map;
#endif
#if !defined(_1SPL) && !defined(_2SPL)
uniform mat4 sLightSpot2Matrix;
uniform float sLightSpot2Intensity;
uniform vec4 sSpotTextureMatrix0_2;
uniform vec4 sSpotTextureMatrix1_2;
uniform sampler2D sSpotLight3Map;
#endif
#if !defined(_1SPL) && !defined(_2SPL) && !defined(_3SPL)
uniform mat4 sLightSpot3Matrix;
uniform float sLightSpot3Intensity;
uniform vec4 sSpotTextureMatrix0_3;
uniform vec4 sSpotTextureMatrix1_3;
uniform sampler2D sSpotLight4Map;
#endif
#if defined(_FOG)
// Never read: the spots fade in fog themselves, and a program that names the
// fog colour keeps the device's fog off.
uniform vec4 sFogColor;
#endif
in vec3 vWorldPosition;
in vec2 vTexCoord;

// The spot's light at this pixel: its texture where the pixel lies in front
// of the spot and inside its cone.
vec3 Spot(mat4 toSpot, float intensity, vec4 row0, vec4 row1, sampler2D map)
{
    vec4 p = toSpot * vec4(vWorldPosition, 1.0);
    if (p.w <= 0.0)
        return vec3(0.0);
    vec2 uv = vec2(p.x / p.w * 0.5 + 0.5, 0.5 - p.y / p.w * 0.5);
    float mask = texture(sSpotMaskTexture, uv).r;
    vec2 placed = vec2(uv.x * row0.x + uv.y * row0.z + row1.x, uv.x * row0.y + uv.y * row0.w + row1.y);
    return texture(map, placed).rgb * intensity * mask;
}

void main()
{
    vec3 light = Spot(sLightSpot0Matrix, sLightSpot0Intensity, sSpotTextureMatrix0_0, sSpotTextureMatrix1_0,
                      sSpotLight1Map);
#if !defined(_1SPL)
    light += Spot(sLightSpot1Matrix, sLightSpot1Intensity, sSpotTextureMatrix0_1, sSpotTextureMatrix1_1,
                  sSpotLight2Map);
#endif
#if !defined(_1SPL) && !defined(_2SPL)
    light += Spot(sLightSpot2Matrix, sLightSpot2Intensity, sSpotTextureMatrix0_2, sSpotTextureMatrix1_2,
                  sSpotLight3Map);
#endif
#if !defined(_1SPL) && !defined(_2SPL) && !defined(_3SPL)
    light += Spot(sLightSpot3Matrix, sLightSpot3Intensity, sSpotTextureMatrix0_3, sSpotTextureMatrix1_3,
                  sSpotLight4Map);
#endif
    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
    float fog = 1.0;
#if defined(_FOG)
    fog = clamp(velmora_FogFactor, 0.0, 1.0);
#endif
#if defined(_MUL)
    oC0 = vec4(mix(vec3(1.0), light, fog), albedo.a);
#else
    oC0 = vec4(albedo.rgb * light * fog, albedo.a);
#endif
}
#endif
