// Quarter-size linear depth: the farthest of each 2 x 2 block, so that
// occlusion never reads through a near edge.
#pragma velmora_effect FX_DownSampleDepth
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sLinearDepthMap;
in vec2 vTexCoord;
void main()
{
    vec2 texel = vec2(sDeltaU, sDeltaV) * 0.5;
    float a = texture(sLinearDepthMap, vTexCoord + vec2(-texel.x, -texel.y)).r;
    float b = texture(sLinearDepthMap, vTexCoord + vec2(texel.x, -texel.y)).r;
    float c = texture(sLinearDepthMap, vTexCoord + vec2(-texel.x, texel.y)).r;
    float d = texture(sLinearDepthMap, vTexCoord + vec2(texel.x, texel.y)).r;
    float depth = max(max(a, b), max(c, d));
    oC0 = vec4(depth, depth, depth, 1.0);
}
#endif
