// A full-screen pass that copies its source target: the quad's positions are
// already in clip space.
#pragma velmora_effect FX_Simple
#pragma velmora_ship

#if defined(VERTEX)
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
void main()
{
    gl_Position = vec4(aPosition, 1.0);
    vTexCoord = aTexCoord;
}
#endif

#if defined(PIXEL)
uniform sampler2D sRenderTargetMap;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sRenderTargetMap, vTexCoord);
}
#endif
