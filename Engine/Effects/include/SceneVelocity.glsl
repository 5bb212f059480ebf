// The body of the velocity passes: the screen-space motion of geometry since
// the last frame (the change of its projected position, a quarter of it
// around 0.5). The source that includes this defines, after it,
// `float Coverage()`.
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
uniform mat4 sWorldViewProjectionMatrixPrev;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec4 vNow;
out vec4 vBefore;
out vec2 vTexCoord;
#include "include/MeshSkinning.glsl"
void main()
{
    vec4 position = vec4(SkinPoint(aPosition), 1.0);
    gl_Position = sWorldViewProjectionMatrix * position;
    vNow = gl_Position;
    vBefore = sWorldViewProjectionMatrixPrev * position;
    vTexCoord = aTexCoord;
}
#endif

#if defined(PIXEL)
in vec4 vNow;
in vec4 vBefore;
float Coverage();
void main()
{
    vec2 motion = vNow.xy / max(vNow.w, 1e-6) - vBefore.xy / max(vBefore.w, 1e-6);
    oC0 = vec4(clamp(motion * 0.25 + 0.5, 0.0, 1.0), 0.0, Coverage());
}
#endif
