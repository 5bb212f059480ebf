// Adds the blurred glow (the last step of the blur chain) to the frame.
#pragma velmora_effect FX_Glow
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
uniform sampler2D sGaussX4Map;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec4 glow = texture(sGaussX4Map, vTexCoord);
    oC0 = vec4(frame.rgb + glow.rgb, frame.a);
}
#endif
