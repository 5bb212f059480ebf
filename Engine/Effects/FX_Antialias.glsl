// Anti-aliasing, last step: blends each edge pixel with its neighbour across
// the edge, most near the edge's ends (where the staircase steps) and least
// along its middle.
#pragma velmora_effect FX_Antialias
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sEdgeLengthMap;
in vec2 vTexCoord;
float Coverage(vec2 run)
{
    float total = run.x + run.y;
    return total > 0.0 ? 0.5 * abs(run.x - run.y) / (total + 0.125) : 0.5;
}
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    vec4 lengths = texture(sEdgeLengthMap, vTexCoord);
    vec3 colour = frame.rgb;
    if (lengths.r + lengths.g > 0.0)
        colour = mix(colour, texture(sRenderTargetMap, vTexCoord - vec2(0.0, sDeltaV)).rgb, Coverage(lengths.rg));
    if (lengths.b + lengths.a > 0.0)
        colour = mix(colour, texture(sRenderTargetMap, vTexCoord - vec2(sDeltaU, 0.0)).rgb, Coverage(lengths.ba));
    oC0 = vec4(colour, frame.a);
}
#endif
