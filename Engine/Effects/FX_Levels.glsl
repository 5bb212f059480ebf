// Levels: the black and white points stretch the range between them to 0..1,
// and the intensity is the midtone gamma (above 1 brightens).
#pragma velmora_effect FX_Levels
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float levelsBlack;
uniform float levelsWhite;
uniform float levelsIntensity;
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
void main()
{
    vec4 frame = texture(sRenderTargetMap, vTexCoord);
    float range = max(levelsWhite - levelsBlack, 0.0001);
    vec3 stretched = clamp((frame.rgb - vec3(levelsBlack)) / range, 0.0, 1.0);
    float gamma = levelsIntensity > 0.0001 ? 1.0 / levelsIntensity : 1.0;
    oC0 = vec4(pow(stretched, vec3(gamma)), frame.a);
}
#endif
