// Depth of field: each pixel mixes the sharp frame with the two first blur
// steps by how far its linear depth lies before the near plane or beyond the
// far one (the ramps are inverse lengths).
#pragma velmora_effect FX_DepthOfField
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDepthOfFieldFar;
uniform float sDepthOfFieldNear;
uniform float sDepthOfFieldFarRamp;
uniform float sDepthOfFieldNearRamp;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sGaussX1Map;
uniform sampler2D sGaussX2Map;
uniform sampler2D sLinearDepthMap;
in vec2 vTexCoord;
void main()
{
    float depth = texture(sLinearDepthMap, vTexCoord).r;
    float farBlur = clamp((depth - sDepthOfFieldFar) * sDepthOfFieldFarRamp, 0.0, 1.0);
    float nearBlur = clamp((sDepthOfFieldNear - depth) * sDepthOfFieldNearRamp, 0.0, 1.0);
    float blur = max(farBlur, nearBlur) * 2.0;
    vec4 sharp = texture(sRenderTargetMap, vTexCoord);
    vec4 soft = texture(sGaussX1Map, vTexCoord);
    vec4 softer = texture(sGaussX2Map, vTexCoord);
    vec4 colour = blur < 1.0 ? mix(sharp, soft, blur) : mix(soft, softer, blur - 1.0);
    oC0 = vec4(colour.rgb, sharp.a);
}
#endif
