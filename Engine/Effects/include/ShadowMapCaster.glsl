// A caster drawn from its shadow light: its depth in the light's projection
// in red (what the shadow buffers compare against; the map is cleared to 1
// where nothing casts) and the depth squared in green, so soft filters can
// estimate the spread.
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
out vec2 vDepth;
#include "include/MeshSkinning.glsl"
void main()
{
    gl_Position = sWorldViewProjectionMatrix * vec4(SkinPoint(aPosition), 1.0);
    vDepth = gl_Position.zw;
}
#endif

#if defined(PIXEL)
in vec2 vDepth;
void main()
{
    float depth = vDepth.x / max(abs(vDepth.y), 1e-6);
    oC0 = vec4(depth, depth * depth, 0.0, 1.0);
}
#endif
