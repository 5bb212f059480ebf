// View-space normals, packed into 0..1, for the screen passes that read
// surface directions.
#pragma velmora_effect SceneNormal
#pragma velmora_ship
#pragma velmora_ship _SKN

#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
uniform mat4 sWorldViewMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_NORMAL) in vec3 aNormal;
out vec3 vViewNormal;
#include "include/MeshSkinning.glsl"
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(SkinPoint(aPosition), 1.0);
    vViewNormal = (sWorldViewMatrix * vec4(SkinVector(aNormal), 0.0)).xyz;
}
#endif

#if defined(PIXEL)
in vec3 vViewNormal;
void main()
{
    oC0 = vec4(normalize(vViewNormal) * 0.5 + 0.5, 1.0);
}
#endif
