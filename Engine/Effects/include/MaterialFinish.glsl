// The end of every lit material's pixel stage: the colour plane (_CC), the
// alpha the draw keeps (_A, _ATST; opaque otherwise) and fog (_FOG; with
// _AFOG blended geometry fades out instead of tinting what lies behind it).
#if defined(_FOG)
uniform vec4 sFogColor;
#endif
#if defined(_CC)
uniform vec4 sColorPlaneColor; // rgb: colour, a: how much it covers
#endif
vec4 FinishMaterial(vec3 colour, float albedoAlpha)
{
#if defined(_CC)
    colour = mix(colour, sColorPlaneColor.rgb, sColorPlaneColor.a);
#endif
    float alpha = 1.0;
#if defined(_A) || defined(_ATST)
    alpha = albedoAlpha;
#endif
#if defined(_FOG)
    float fog = clamp(velmora_FogFactor, 0.0, 1.0);
#if defined(_AFOG)
    colour *= fog;
    alpha *= fog;
#else
    colour = mix(sFogColor.rgb, colour, fog);
#endif
#endif
    return vec4(colour, alpha);
}
