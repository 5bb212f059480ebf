// One step of the blur chain: sGaussX3Map blurred 4 texels apart, each step wider
// than the one before.
#pragma velmora_effect FX_GaussianBlurX4
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sGaussX3Map;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    oC0 = Blur9(sGaussX3Map, vTexCoord, vec2(sDeltaU, sDeltaV) * 4.0);
}
#endif
