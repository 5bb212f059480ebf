// The 2D shadow's mask: the blurred shadow layer (third blur step) where the
// sharp layer has no caster of its own, so casters do not shade themselves.
#pragma velmora_effect FX_2DShadowDiffMask
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform sampler2D s2DShadowTexture;
uniform sampler2D sGaussX3Map;
in vec2 vTexCoord;
void main()
{
    vec4 sharp = texture(s2DShadowTexture, vTexCoord);
    vec4 blurred = texture(sGaussX3Map, vTexCoord);
    oC0 = vec4(blurred.rgb, clamp(blurred.a * (1.0 - sharp.a), 0.0, 1.0));
}
#endif
