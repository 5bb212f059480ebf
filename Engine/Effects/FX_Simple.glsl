// A full-screen pass that copies its source target.
#pragma velmora_effect FX_Simple
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sRenderTargetMap, vTexCoord);
}
#endif
