// Darkens the frame under the 2D shadow's mask, by the mask's colour.
#pragma velmora_effect FX_2DShadowFinal
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
uniform sampler2D s2DShadowMaskTexture;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec4 mask = texture(s2DShadowMaskTexture, vTexCoord);
    oC0 = vec4(mix(frame.rgb, frame.rgb * mask.rgb, clamp(mask.a, 0.0, 1.0)), frame.a);
}
#endif
