// The vertex stage of flat textured geometry placed by the draw's
// world-view-projection matrix: positions and one set of texture coordinates.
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
