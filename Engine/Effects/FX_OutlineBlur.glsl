// Softens the outline target so contours are not one hard pixel wide.
#pragma velmora_effect FX_OutlineBlur
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
uniform float sDeltaU;
uniform float sDeltaV;
uniform sampler2D sOutlineTargetMap;
in vec2 vTexCoord;
#include "include/Blur9.glsl"
void main()
{
    vec4 soft = Blur9(sOutlineTargetMap, vTexCoord, vec2(sDeltaU, sDeltaV));
    vec4 sharp = texture(sOutlineTargetMap, vTexCoord);
    oC0 = vec4(soft.rgb, max(sharp.a, soft.a));
}
#endif
