// Glyph quads and the text's panel: each texel (glyph coverage in alpha, or
// the white texture) tinted by the draw's colour. The text's vertices carry
// no colour.
#pragma velmora_effect Text
#pragma velmora_ship

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(aPosition, 1.0);
    vTexCoord = aTexCoord;
}
#endif

#if defined(PIXEL)
uniform vec4 sMaterialDiffuseColor;
uniform sampler2D sDiffuseMap;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
}
#endif
