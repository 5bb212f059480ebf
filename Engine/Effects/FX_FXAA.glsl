// Fast approximate anti-aliasing in one pass: along the local brightness
// gradient, two taps halfTexel a pixel and two pixels out (the reciprocal-frame
// constants) are averaged, and the wider pair is kept only while it stays
// within the neighbourhood's range.
#pragma velmora_effect FX_FXAA
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform vec4 sFxaaConsoleRcpFrameOpt;
uniform vec4 sFxaaConsoleRcpFrameOpt2;
uniform vec4 sFxaaConsole360ConstDir;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
#include "include/Luma.glsl"
void main()
{
    vec2 halfTexel = sFxaaConsoleRcpFrameOpt.zw;
    float nw = Luma(texture(sRenderTargetMap, vTexCoord - halfTexel).rgb);
    float se = Luma(texture(sRenderTargetMap, vTexCoord + halfTexel).rgb);
    float ne = Luma(texture(sRenderTargetMap, vTexCoord + vec2(halfTexel.x, -halfTexel.y)).rgb);
    float sw = Luma(texture(sRenderTargetMap, vTexCoord + vec2(-halfTexel.x, halfTexel.y)).rgb);
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    float centre = Luma(frame.rgb);
    float lo = min(min(min(nw, ne), min(sw, se)), centre);
    float hi = max(max(max(nw, ne), max(sw, se)), centre);
    if (hi - lo < max(0.05, hi * 0.125)) {
        oC0 = frame;
        return;
    }
    vec2 direction = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    direction = normalize(direction + vec2(1e-6)) * sFxaaConsole360ConstDir.x;
    vec3 nearTaps = 0.5 * (texture(sRenderTargetMap, vTexCoord - direction * halfTexel * 2.0).rgb +
                       texture(sRenderTargetMap, vTexCoord + direction * halfTexel * 2.0).rgb);
    vec2 wide = clamp(direction * 2.0, vec2(-2.0), vec2(2.0)) * sFxaaConsoleRcpFrameOpt2.zw * 0.5;
    vec3 farTaps = 0.5 * nearTaps + 0.25 * (texture(sRenderTargetMap, vTexCoord - wide).rgb +
                                    texture(sRenderTargetMap, vTexCoord + wide).rgb);
    float farTapsLuma = Luma(farTaps);
    oC0 = vec4(farTapsLuma < lo || farTapsLuma > hi ? nearTaps : farTaps, frame.a);
}
#endif
