// The vertex stage of lit geometry without normal maps: object-space
// position and normal (skinned with _SKN), first texture coordinates, and
// the fog factor with _FOG.
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_NORMAL) in vec3 aNormal;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec3 vPosition;
out vec3 vNormal;
out vec2 vTexCoord;
#include "include/MeshSkinning.glsl"
#include "include/VertexFog.glsl"
void main()
{
    vPosition = SkinPoint(aPosition);
    vNormal = SkinVector(aNormal);
    gl_Position = sWorldViewProjectionMatrix * vec4(vPosition, 1.0);
    vTexCoord = aTexCoord;
    ComputeFog(gl_Position.w);
}
#endif
