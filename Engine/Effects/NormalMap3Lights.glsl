// The lit mesh: up to four lights per pixel (object space, slot 0 in w,
// slot 1 in z, slot 2 in y, slot 3 in x), an ambient and spherical-harmonic
// term, specular from the lights and from the harmonic's directions, and the
// material's maps. The lights block's variance bits take terms away:
// _VNDL no per-pixel diffuse, _VNSH no harmonic diffuse beyond the ambient,
// _VNSL no per-pixel specular, _VNSSH no harmonic specular.
#pragma velmora_effect NormalMap3Lights
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_ship _BMP
// Every common material feature: the binary effect quality selection tries.
#pragma velmora_ship _SKN _BMP _SCM _LGT _ENV _DTL _DBMP
#pragma velmora_variance _VNDL _VNSL _VNSH _VNSSH _AO _FOG _AFOG _CC _A _ATST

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
#if defined(_SKN)
// Three registers a bone: the rows of its 3 x 4 matrix.
uniform vec4 sSkinningMatrices[66];
layout(location = VELMORA_LOC_BLENDWEIGHT) in vec4 aWeights;
layout(location = VELMORA_LOC_BLENDINDICES) in vec4 aBones;
#endif
#if defined(_FOG)
uniform vec4 sFogParams; // x: fog start, y: 1 / (end - start), in view depth
#endif
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTexCoord;

#if defined(_SKN)
vec3 Skin(vec4 v)
{
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        int bone = int(aBones[k] + 0.5) * 3;
        sum += aWeights[k] * vec3(dot(sSkinningMatrices(bone), v), dot(sSkinningMatrices(bone + 1), v),
                                  dot(sSkinningMatrices(bone + 2), v));
    }
    return sum;
}
#endif

void main()
{
    vec3 position = aPosition;
    vec3 normal = aNormal;
#if defined(_SKN)
    position = Skin(vec4(aPosition, 1.0));
    normal = Skin(vec4(aNormal, 0.0));
#endif
    gl_Position = sWorldViewProjectionMatrix * vec4(position, 1.0);
    vPosition = position;
    vNormal = normal;
    vTexCoord = aTexCoord;
#if defined(_BMP)
    vTangent = aTangent;
#if defined(_SKN)
    vTangent.xyz = Skin(vec4(aTangent.xyz, 0.0));
#endif
#endif
#if defined(_LGT)
    vLightmapCoord = aLightmapCoord;
#endif
#if defined(_FOG)
    velmora_FogFactor = 1.0 - clamp((gl_Position.w - sFogParams.x) * sFogParams.y, 0.0, 1.0);
#endif
}
#endif

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform vec4 sSHParam0;
uniform vec4 sCameraPosition;
#if !defined(_VNDL)
uniform vec4 sLightPositionX;
uniform vec4 sLightPositionY;
uniform vec4 sLightPositionZ;
uniform vec4 sLightMinDistance;
uniform vec4 sLightInvDeltaDistance;
uniform vec4 sLightWrapAroundA;
uniform vec4 sLightWrapAroundB;
uniform vec4 sLight0Color;
uniform vec4 sLight1Color;
uniform vec4 sLight2Color;
uniform vec4 sLight3Color;
#endif
#if !defined(_VNSH)
uniform vec4 sSHParam[8];
#endif
#if !defined(_VNSL) || !defined(_VNSSH)
uniform vec4 sMaterialSpecularParams0; // x: specular power, y: specular amount
#endif
#if !defined(_VNSL)
uniform vec4 sLight0SpecularColor;
uniform vec4 sLight1SpecularColor;
uniform vec4 sLight2SpecularColor;
uniform vec4 sLight3SpecularColor;
#endif
#if !defined(_VNSSH)
uniform vec4 sSHSpecularHalfVecX;
uniform vec4 sSHSpecularHalfVecY;
uniform vec4 sSHSpecularHalfVecZ;
uniform vec4 sSHSpecularColorR;
uniform vec4 sSHSpecularColorG;
uniform vec4 sSHSpecularColorB;
#endif
#if defined(_AO)
uniform vec4 sLightAmbientParam; // w: the share of the light that is ambient
uniform vec4 sAmbientOcclusionParams; // x: how much of it the occlusion removes
#endif
#if defined(_BMP)
uniform sampler2D sNormalMap;
uniform vec4 sMaterialBumpScale;
uniform vec4 sMaterialBumpOffset;
in vec4 vTangent;
#endif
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
#if defined(_FOG)
uniform vec4 sFogColor;
#endif
#if defined(_CC)
uniform vec4 sColorPlaneColor; // rgb: colour, a: how much it covers
#endif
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
    vec3 tangent = normalize(vTangent.xyz - normal * dot(normal, vTangent.xyz));
    vec3 binormal = cross(normal, tangent) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    vec3 bump = texture(sNormalMap, vTexCoord).xyz * sMaterialBumpScale.xyz + sMaterialBumpOffset.xyz;
#if defined(_DBMP)
    bump.xy += (texture(sDetailNormalMap, detailCoord).xyz * sMaterialDetailBumpScale.xyz +
                sMaterialDetailBumpOffset.xyz).xy;
#endif
    normal = normalize(mat3(tangent, binormal, normal) * bump);
#endif
    vec3 toEye = normalize(sCameraPosition.xyz - vPosition);

    vec3 diffuse = sSHParam0.rgb;
#if !defined(_VNSH)
    vec3 n = normal;
    diffuse += sSHParam(0).rgb * n.y + sSHParam(1).rgb * n.z + sSHParam(2).rgb * n.x + sSHParam(3).rgb * (n.x * n.y) +
               sSHParam(4).rgb * (n.y * n.z) + sSHParam(5).rgb * (n.z * n.z) + sSHParam(6).rgb * (n.x * n.z) +
               sSHParam(7).rgb * (n.x * n.x - n.y * n.y);
#endif
#if defined(_AO)
    diffuse *= 1.0 - sLightAmbientParam.w * sAmbientOcclusionParams.x;
#endif
    vec3 specular = vec3(0.0);
#if !defined(_VNSL) || !defined(_VNSSH)
    float power = max(sMaterialSpecularParams0.x, 1.0);
#endif
#if !defined(_VNDL)
    vec4 dx = sLightPositionX - vPosition.x;
    vec4 dy = sLightPositionY - vPosition.y;
    vec4 dz = sLightPositionZ - vPosition.z;
    vec4 distance = max(sqrt(dx * dx + dy * dy + dz * dz), vec4(1e-6));
    vec4 facing = (dx * normal.x + dy * normal.y + dz * normal.z) / distance;
    vec4 reach = (1.0 - clamp((distance - sLightMinDistance) * sLightInvDeltaDistance, 0.0, 1.0)) *
                 clamp(facing * sLightWrapAroundA + sLightWrapAroundB, 0.0, 1.0);
    diffuse += sLight0Color.rgb * reach.w + sLight1Color.rgb * reach.z + sLight2Color.rgb * reach.y +
               sLight3Color.rgb * reach.x;
#if !defined(_VNSL)
    vec4 hx = dx / distance + toEye.x, hy = dy / distance + toEye.y, hz = dz / distance + toEye.z;
    vec4 halfLength = max(sqrt(hx * hx + hy * hy + hz * hz), vec4(1e-6));
    vec4 shine = pow(clamp((hx * normal.x + hy * normal.y + hz * normal.z) / halfLength, 0.0, 1.0), vec4(power)) *
                 step(0.0, facing) * (1.0 - clamp((distance - sLightMinDistance) * sLightInvDeltaDistance, 0.0, 1.0));
    specular += sLight0SpecularColor.rgb * shine.w + sLight1SpecularColor.rgb * shine.z +
                sLight2SpecularColor.rgb * shine.y + sLight3SpecularColor.rgb * shine.x;
#endif
#endif
#if !defined(_VNSSH)
    vec4 shShine = pow(clamp(sSHSpecularHalfVecX * normal.x + sSHSpecularHalfVecY * normal.y +
                             sSHSpecularHalfVecZ * normal.z, 0.0, 1.0), vec4(power));
    specular += vec3(dot(shShine, sSHSpecularColorR), dot(shShine, sSHSpecularColorG), dot(shShine, sSHSpecularColorB));
#endif
#if !defined(_VNSL) || !defined(_VNSSH)
    specular *= sMaterialSpecularParams0.y;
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
#if defined(_CC)
    colour = mix(colour, sColorPlaneColor.rgb, sColorPlaneColor.a);
#endif
    float alpha = 1.0;
#if defined(_A) || defined(_ATST)
    alpha = albedo.a;
#endif
#if defined(_FOG)
    float fog = clamp(velmora_FogFactor, 0.0, 1.0);
#if defined(_AFOG)
    // Blended geometry fades out instead of tinting what lies behind it.
    colour *= fog;
    alpha *= fog;
#else
    colour = mix(sFogColor.rgb, colour, fog);
#endif
#endif
    oC0 = vec4(colour, alpha);
}
#endif
