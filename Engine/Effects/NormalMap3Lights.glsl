// The lit mesh: up to four lights per pixel (object space, slot 0 in w,
// slot 1 in z, slot 2 in y, slot 3 in x), an ambient and spherical-harmonic
// term, specular from the lights and from the harmonic's directions, and the
// material's maps. The lights block's variance bits take terms away:
// _VNDL no per-pixel diffuse, _VNSH no harmonic diffuse beyond the ambient,
// _VNSL no per-pixel specular, _VNSSH no harmonic specular. Below the best
// level (_Q4) only slot 0 has per-pixel specular: the lights block folds the
// specular of slots 1 to 3 into the harmonic's directions there.
#pragma velmora_effect NormalMap3Lights
// Every material a triangle set can have; validation folds the subsets into
// the binaries each level keeps.
#pragma velmora_ship_every _SKN _BMP _SCM _LGT _ENV _SSS _DTL _DBMP
// No block asks for _ATST (the render states give _A for alpha tests).
#pragma velmora_variance _VNDL _VNSL _VNSH _VNSSH _AO _FOG _AFOG _CC _A

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_NORMAL) in vec3 aNormal;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
#if defined(_BMP)
layout(location = VELMORA_LOC_TANGENT) in vec4 aTangent;
out vec4 vTangent;
#endif
#if defined(_LGT)
layout(location = VELMORA_LOC_TEXCOORD2) in vec2 aLightmapCoord;
out vec2 vLightmapCoord;
#endif
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTexCoord;

#include "include/MeshSkinning.glsl"
#include "include/VertexFog.glsl"

void main()
{
    vec3 position = SkinPoint(aPosition);
    vec3 normal = SkinVector(aNormal);
    gl_Position = sWorldViewProjectionMatrix * vec4(position, 1.0);
    vPosition = position;
    vNormal = normal;
    vTexCoord = aTexCoord;
#if defined(_BMP)
    vTangent = vec4(SkinVector(aTangent.xyz), aTangent.w);
#endif
#if defined(_LGT)
    vLightmapCoord = aLightmapCoord;
#endif
    ComputeFog(gl_Position.w);
}
#endif

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform vec4 sCameraPosition;
#if !defined(_VNDL) || !defined(_VNSL)
#include "include/PointLights.glsl"
#endif
#if !defined(_VNSL) || !defined(_VNSSH)
#include "include/SpecularLobe.glsl"
#endif
#if !defined(_VNSL)
uniform vec4 sLight0SpecularColor;
#if defined(_Q4)
uniform vec4 sLight1SpecularColor;
uniform vec4 sLight2SpecularColor;
uniform vec4 sLight3SpecularColor;
#endif
#endif
#if !defined(_VNSSH)
uniform vec4 sSHSpecularHalfVecX;
uniform vec4 sSHSpecularHalfVecY;
uniform vec4 sSHSpecularHalfVecZ;
uniform vec4 sSHSpecularColorR;
uniform vec4 sSHSpecularColorG;
uniform vec4 sSHSpecularColorB;
#endif
#include "include/AmbientOcclusion.glsl"
#include "include/NormalMapping.glsl"
#if defined(_SCM)
uniform sampler2D sSpecularMap;
#endif
#if defined(_LGT)
uniform sampler2D sLightMap;
uniform vec4 sLightmapParams; // rgb: diffuse multiplier, w: intensity
in vec2 vLightmapCoord;
#endif
#if defined(_ENV)
uniform sampler2D sReflectionMap;
uniform vec4 sEnvMapX;
uniform vec4 sEnvMapY;
#endif
#if defined(_DTL)
uniform sampler2D sDetailMap;
uniform vec4 sTextureMatrix1; // xy: scale, zw: offset of the detail coordinates
#endif
#if defined(_DBMP)
uniform sampler2D sDetailNormalMap;
uniform vec4 sMaterialDetailBumpScale;
uniform vec4 sMaterialDetailBumpOffset;
#endif
#if defined(_SSS)
uniform vec4 sSubsurfaceScatteringParameters; // rgb: how far each channel wraps, w: the radius
uniform sampler2D sSubsurfaceScatteringMap;   // how much of each channel scatters
#endif
#include "include/ShLighting.glsl"
#include "include/MaterialFinish.glsl"
in vec3 vPosition;
in vec3 vNormal;
in vec2 vTexCoord;

void main()
{
    vec3 normal = normalize(vNormal);
    vec2 detailCoord = vTexCoord;
#if defined(_DTL)
    detailCoord = vTexCoord * sTextureMatrix1.xy + sTextureMatrix1.zw;
#endif
#if defined(_BMP)
    vec3 bump = TangentBump(vTexCoord);
#if defined(_DBMP)
    bump.xy += (texture(sDetailNormalMap, detailCoord).xyz * sMaterialDetailBumpScale.xyz +
                sMaterialDetailBumpOffset.xyz).xy;
#endif
    normal = ApplyBump(normal, bump);
#endif
    vec3 toEye = normalize(sCameraPosition.xyz - vPosition);

    vec3 diffuse = OccludeAmbient(ShDiffuse(normal));
    vec3 specular = vec3(0.0);
#if !defined(_VNDL) || !defined(_VNSL)
    LightSlots lights = SeeLights(vPosition, normal);
#endif
#if !defined(_VNDL)
#if defined(_SSS)
    diffuse += SlotsDiffuseScattered(lights, clamp(sSubsurfaceScatteringParameters.rgb, 0.0, 1.0) *
                                                 texture(sSubsurfaceScatteringMap, vTexCoord).rgb);
#else
    diffuse += SlotsDiffuse(lights);
#endif
#endif
#if !defined(_VNSL)
    vec4 hx = lights.dx / lights.distance + toEye.x, hy = lights.dy / lights.distance + toEye.y,
         hz = lights.dz / lights.distance + toEye.z;
    vec4 halfLength = max(sqrt(hx * hx + hy * hy + hz * hz), vec4(1e-6));
    vec4 shine = SpecularLobe((hx * normal.x + hy * normal.y + hz * normal.z) / halfLength) *
                 step(0.0, lights.facing) * lights.fade;
#if defined(_Q4)
    specular += sLight0SpecularColor.rgb * shine.w + sLight1SpecularColor.rgb * shine.z +
                sLight2SpecularColor.rgb * shine.y + sLight3SpecularColor.rgb * shine.x;
#else
    specular += sLight0SpecularColor.rgb * shine.w;
#endif
#endif
#if !defined(_VNSSH)
    vec4 shShine =
        SpecularLobe(sSHSpecularHalfVecX * normal.x + sSHSpecularHalfVecY * normal.y + sSHSpecularHalfVecZ * normal.z);
    specular += vec3(dot(shShine, sSHSpecularColorR), dot(shShine, sSHSpecularColorG), dot(shShine, sSHSpecularColorB));
#endif
#if defined(_SCM)
    specular *= texture(sSpecularMap, vTexCoord).rgb;
#endif

    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
#if defined(_DTL)
    albedo.rgb *= texture(sDetailMap, detailCoord).rgb * 2.0;
#endif
#if defined(_LGT)
    diffuse += texture(sLightMap, vLightmapCoord).rgb * sLightmapParams.rgb * sLightmapParams.w;
#endif
    vec3 colour = albedo.rgb * diffuse + specular;
#if defined(_ENV)
    vec3 reflected = reflect(-toEye, normal);
    colour += texture(sReflectionMap, vec2(dot(reflected, sEnvMapX.xyz), dot(reflected, sEnvMapY.xyz)) * 0.5 + 0.5).rgb *
              albedo.a;
#endif
    oC0 = FinishMaterial(colour, albedo.a);
}
#endif
