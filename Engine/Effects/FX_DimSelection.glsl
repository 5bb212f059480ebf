// Selection dimming: what the selection did not draw into the glow target
// darkens by the dimming intensity.
#pragma velmora_effect FX_DimSelection
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDimSelectionIntensity;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sGlowMap;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    float selected = clamp(texture(sGlowMap, vTexCoord).a, 0.0, 1.0);
    float dim = clamp(sDimSelectionIntensity, 0.0, 1.0) * (1.0 - selected);
    oC0 = vec4(frame.rgb * (1.0 - dim), frame.a);
}
#endif
