// The first step of the blur chain: the frame blurred one texel apart. For
// depth of field (_DPT) the frame's alpha holds how far each pixel is out of
// focus: samples weigh by it, so sharp pixels do not bleed into blurred ones.
#pragma velmora_effect FX_GaussianBlurX1
#pragma velmora_ship
#pragma velmora_variance _DPT

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    vec2 texel = vec2(sDeltaU, sDeltaV);
#if defined(_DPT)
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec4 tap = texture(sRenderTargetMap, vTexCoord + vec2(float(x), float(y)) * texel);
            float weight = float((2 - abs(x)) * (2 - abs(y))) * (tap.a + 0.001);
            sum += weight * tap;
            weights += weight;
        }
    oC0 = sum / weights;
#else
    oC0 = Blur9(sRenderTargetMap, vTexCoord, texel);
#endif
}
#endif
