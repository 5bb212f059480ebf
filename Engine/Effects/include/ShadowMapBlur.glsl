// The body of the shadow-map blurs: each softens one shadow light's map,
// which the pass reads as its source target, with a 3 x 3 binomial kernel
// over neighbouring texels.
#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    oC0 = Blur9(sRenderTargetMap, vTexCoord, vec2(sDeltaU, sDeltaV));
}
#endif
