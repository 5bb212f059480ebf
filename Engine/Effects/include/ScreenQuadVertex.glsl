// The vertex stage of full-screen passes: the quad's positions are already in
// clip space, and its texture coordinates address the source targets.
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
