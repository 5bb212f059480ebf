// One step of the blur chain: sGaussX2Map blurred 3 texels apart, each step wider
// than the one before.
#pragma velmora_effect FX_GaussianBlurX3
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sGaussX2Map;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    oC0 = Blur9(sGaussX2Map, vTexCoord, vec2(sDeltaU, sDeltaV) * 3.0);
}
#endif
