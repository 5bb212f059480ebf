// The vertex stage of the scene passes that need no lighting: the mesh's
// positions (skinned with _SKN) and first texture coordinates, and the view
// depth of each vertex for the passes that write depth.
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
out float vViewDepth;
#include "include/MeshSkinning.glsl"
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(SkinPoint(aPosition), 1.0);
    vTexCoord = aTexCoord;
    vViewDepth = gl_Position.w;
}
#endif
