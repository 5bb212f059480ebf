// Lays the outlines over the frame: their coverage times the outline alpha
// darkens towards the outline colour, and the background strength keeps
// some of the frame under them.
#pragma velmora_effect FX_FinalOutline
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sOutlineAlpha;
uniform float sOutlineDistFaderColors;
uniform float sBackgroundStrenght;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sOutlineTargetMap;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec4 outline = texture(sOutlineTargetMap, vTexCoord);
    float coverage = clamp(outline.a * sOutlineAlpha, 0.0, 1.0);
    vec3 ink = mix(outline.rgb, frame.rgb * clamp(sBackgroundStrenght, 0.0, 1.0), clamp(sOutlineDistFaderColors, 0.0, 1.0));
    oC0 = vec4(mix(frame.rgb, ink, coverage), frame.a);
}
#endif
