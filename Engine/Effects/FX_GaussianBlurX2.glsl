// One step of the blur chain: sGaussX1Map blurred 2 texels apart, each step wider
// than the one before.
#pragma velmora_effect FX_GaussianBlurX2
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sGaussX1Map;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    oC0 = Blur9(sGaussX1Map, vTexCoord, vec2(sDeltaU, sDeltaV) * 2.0);
}
#endif
