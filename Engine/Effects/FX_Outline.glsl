// Cartoon outlines from the depth target: a pixel is on a contour where its
// depth steps against its neighbours'. Quality picks how many neighbours
// are compared (_HQ eight, _MQ four, _LQ the two beside it). Contours fade
// between the cartoon near and far depths; the result is the outline's
// coverage in alpha.
#pragma velmora_effect FX_Outline
#pragma velmora_ship
#pragma velmora_variance _HQ _MQ _LQ

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform float sContourStrenght;
uniform float sCartoonNearZ;
uniform float sCartoonFarZ;
uniform float sOutlineDistFader;
uniform sampler2D sDepthtTargetMap;
in vec2 vTexCoord;
float Depth(vec2 offset)
{
    return texture(sDepthtTargetMap, vTexCoord + offset * vec2(sDeltaU, sDeltaV)).r;
}
void main()
{
    // A second difference: flat and evenly sloping surfaces give nothing,
    // a step in depth (an object's edge against what lies behind) a lot.
    float centre = Depth(vec2(0.0));
    float edge = abs(Depth(vec2(-1.0, 0.0)) + Depth(vec2(1.0, 0.0)) - 2.0 * centre);
#if defined(_HQ) || defined(_MQ)
    edge += abs(Depth(vec2(0.0, -1.0)) + Depth(vec2(0.0, 1.0)) - 2.0 * centre);
#endif
#if defined(_HQ)
    edge += 0.5 * (abs(Depth(vec2(-1.0, -1.0)) + Depth(vec2(1.0, 1.0)) - 2.0 * centre) +
                   abs(Depth(vec2(1.0, -1.0)) + Depth(vec2(-1.0, 1.0)) - 2.0 * centre));
#endif
    float span = max(sCartoonFarZ - sCartoonNearZ, 0.0001);
    float fade = 1.0 - clamp((centre - sCartoonNearZ) / span, 0.0, 1.0) * clamp(sOutlineDistFader, 0.0, 1.0);
    float coverage = clamp(edge / max(centre, 0.01) * max(sContourStrenght, 0.0), 0.0, 1.0) * fade;
    oC0 = vec4(0.0, 0.0, 0.0, coverage);
}
#endif
