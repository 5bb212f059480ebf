// Glyph quads: each glyph's texels (coverage in alpha) tinted by the vertex colour.
#pragma velmora_effect Text
#pragma velmora_ship

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
layout(location = VELMORA_LOC_COLOR0) in vec4 aColor;
out vec2 vTexCoord;
out vec4 vColor;
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(aPosition, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
#endif

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
in vec2 vTexCoord;
in vec4 vColor;
void main()
{
    oC0 = texture(sDiffuseMap, vTexCoord) * vColor;
}
#endif
