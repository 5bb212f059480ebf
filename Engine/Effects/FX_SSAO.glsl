// Screen-space ambient occlusion at quarter size: eight taps on a ring whose
// size is the occlusion radius seen at the pixel's depth (the camera's
// field of view in the camera parameters); a tap nearer than the pixel, and
// within the radius, occludes. The parameters: radius, strength, bias.
#pragma velmora_effect FX_SSAO
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform vec4 sFXCameraParameters;
uniform vec4 sFXAmbientOcclusionParams;
uniform sampler2D sLinearDepthQuarterMap;
in vec2 vTexCoord;
const int kTaps = 8;
void main()
{
    float depth = texture(sLinearDepthQuarterMap, vTexCoord).r;
    float radius = max(sFXAmbientOcclusionParams.x, 0.0);
    vec2 ring = radius / max(depth * sFXCameraParameters.xy, vec2(0.0001));
    float occlusion = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        float angle = float(i) * 0.785398;
        float reach = (float(i & 1) + 1.0) * 0.5;
        float tap = texture(sLinearDepthQuarterMap, vTexCoord + vec2(cos(angle), sin(angle)) * ring * reach).r;
        float closer = depth - tap - sFXAmbientOcclusionParams.z;
        occlusion += closer > 0.0 && closer < radius ? 1.0 : 0.0;
    }
    float visible = 1.0 - clamp(occlusion / float(kTaps) * sFXAmbientOcclusionParams.y, 0.0, 1.0);
    oC0 = vec4(visible, visible, visible, 1.0);
}
#endif
