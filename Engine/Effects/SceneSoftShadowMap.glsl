// A caster drawn from its shadow light for soft shadows: its depth in the
// light's projection in red (what the shadow buffers compare against) and
// the depth squared in green, so filters can estimate the spread.
#pragma velmora_effect SceneSoftShadowMap
#pragma velmora_ship
#pragma velmora_ship _SKN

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
