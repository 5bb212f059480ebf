// Full-size occlusion from the quarter-size one: the four nearest quarter
// texels, each weighed by how close its depth is to the pixel's own, so
// occlusion does not leak across depth edges.
#pragma velmora_effect FX_OcclusionUpSample
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sOcclusionQuarterMap;
uniform sampler2D sLinearDepthMap;
uniform sampler2D sLinearDepthQuarterMap;
in vec2 vTexCoord;
void main()
{
    float depth = texture(sLinearDepthMap, vTexCoord).r;
    vec2 texel = vec2(sDeltaU, sDeltaV) * 2.0;
    float sum = 0.0;
    float weights = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            vec2 uv = vTexCoord + (vec2(float(x), float(y)) - 0.5) * texel;
            float weight = 1.0 / (0.001 + abs(texture(sLinearDepthQuarterMap, uv).r - depth));
            sum += weight * texture(sOcclusionQuarterMap, uv).r;
            weights += weight;
        }
    float visible = sum / weights;
    oC0 = vec4(visible, visible, visible, 1.0);
}
#endif
