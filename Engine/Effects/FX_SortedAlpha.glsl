// Composites the sorted transparent layers, drawn into their own target
// with straight alpha, over the frame.
#pragma velmora_effect FX_SortedAlpha
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
uniform sampler2D sSortedAlphaMap;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec4 layer = texture(sSortedAlphaMap, vTexCoord);
    oC0 = vec4(mix(frame.rgb, layer.rgb, clamp(layer.a, 0.0, 1.0)), frame.a);
}
#endif
