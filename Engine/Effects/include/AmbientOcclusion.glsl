// Ambient occlusion (_AO): the occluded share of the ambient light removed.
#if defined(_AO)
uniform vec4 sLightAmbientParam;      // w: the share of the light that is ambient
uniform vec4 sAmbientOcclusionParams; // x: how much of it the occlusion removes
#endif
vec3 OccludeAmbient(vec3 ambient)
{
#if defined(_AO)
    return ambient * (1.0 - sLightAmbientParam.w * sAmbientOcclusionParams.x);
#else
    return ambient;
#endif
}
