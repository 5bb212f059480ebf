// A full-screen pass that copies its source target, alpha included.
#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sRenderTargetMap, vTexCoord);
}
#endif
