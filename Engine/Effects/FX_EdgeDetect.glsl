// Anti-aliasing, first step: marks the pixels whose left (red) or upper
// (green) neighbour differs in brightness, or in linear depth by a tenth of
// its own, enough to be an edge.
#pragma velmora_effect FX_EdgeDetect
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sRenderTargetMap;
uniform sampler2D sLinearDepthMap;
in vec2 vTexCoord;
#include "include/Luma.glsl"
void main()
{
    vec2 left = vTexCoord - vec2(sDeltaU, 0.0);
    vec2 up = vTexCoord - vec2(0.0, sDeltaV);
    float luma = Luma(texture(sRenderTargetMap, vTexCoord).rgb);
    float depth = texture(sLinearDepthMap, vTexCoord).r;
    vec2 lumaStep = abs(vec2(Luma(texture(sRenderTargetMap, left).rgb), Luma(texture(sRenderTargetMap, up).rgb)) - luma);
    vec2 depthStep = abs(vec2(texture(sLinearDepthMap, left).r, texture(sLinearDepthMap, up).r) - depth);
    vec2 edges = step(vec2(0.1), lumaStep) + step(vec2(0.1) * max(depth, 0.01), depthStep);
    oC0 = vec4(min(edges, vec2(1.0)), 0.0, 1.0);
}
#endif
