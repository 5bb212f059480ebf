// Colour FX: the frame seen through a coloured plane, the plane's alpha its
// opacity.
#pragma velmora_effect FX_Color
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform vec4 sFXColorPlaneColor;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    float opacity = clamp(sFXColorPlaneColor.a, 0.0, 1.0);
    oC0 = vec4(mix(frame.rgb, frame.rgb * sFXColorPlaneColor.rgb, opacity), frame.a);
}
#endif
