// Glyph quads and the text's panel: each texel (glyph coverage in alpha, or
// the white texture) tinted by the draw's colour. The text's vertices carry
// no colour.
#pragma velmora_effect Text
#pragma velmora_ship

#include "include/WorldQuadVertex.glsl"

#if defined(PIXEL)
uniform vec4 sMaterialDiffuseColor;
uniform sampler2D sDiffuseMap;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
}
#endif
