// Camera motion blur: samples along each pixel's screen velocity (the
// velocity target), scaled to a 60 Hz frame and by the intensity.
#pragma velmora_effect FX_MotionBlur
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sMotionBlurScale;
uniform float sMotionBlurIntensity;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sVelocityMap;
in vec2 vTexCoord;
const int kTaps = 6;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    // Stored as a quarter of the clip-space motion around 0.5; texture rows run downwards.
    vec2 velocity = (texture(sVelocityMap, vTexCoord).rg - vec2(0.5)) * vec2(2.0, -2.0) * sMotionBlurScale *
                    sMotionBlurIntensity;
    vec3 sum = frame.rgb;
    for (int i = 1; i < kTaps; ++i)
        sum += texture(sRenderTargetMap, vTexCoord - velocity * (float(i) / float(kTaps - 1) - 0.5)).rgb;
    oC0 = vec4(sum / float(kTaps), frame.a);
}
#endif
