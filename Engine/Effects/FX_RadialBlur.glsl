// Radial blur: samples along the line to the screen centre, nothing inside
// the inner radius, full strength beyond the outer one, tinted by the blur
// tint at its tint intensity.
#pragma velmora_effect FX_RadialBlur
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sRadialBlurIntensity;
uniform float sRadialBlurInRadius;
uniform float sRadialBlurOutRadius;
uniform vec4 sRadialBlurTint;
uniform float sRadialBlurTintIntensity;
uniform float sRadialBlurScale;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
const int kTaps = 8;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec2 toCentre = vec2(0.5) - vTexCoord;
    float radius = length(toCentre) * 2.0;
    float span = max(sRadialBlurOutRadius - sRadialBlurInRadius, 0.0001);
    float amount = clamp((radius - sRadialBlurInRadius) / span, 0.0, 1.0) * clamp(sRadialBlurIntensity, 0.0, 1.0);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kTaps; ++i)
        sum += texture(sRenderTargetMap, vTexCoord + toCentre * sRadialBlurScale * float(i) / float(kTaps)).rgb;
    vec3 blurred = sum / float(kTaps);
    blurred = mix(blurred, blurred * sRadialBlurTint.rgb, clamp(sRadialBlurTintIntensity, 0.0, 1.0));
    oC0 = vec4(mix(frame.rgb, blurred, amount), frame.a);
}
#endif
