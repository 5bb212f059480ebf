// Blurs the linear depth for the ambient occlusion's range checks.
#pragma velmora_effect FX_DepthBlur
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sLinearDepthMap;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    oC0 = Blur9(sLinearDepthMap, vTexCoord, vec2(sDeltaU, sDeltaV));
}
#endif
