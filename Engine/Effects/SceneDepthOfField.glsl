// Depth of field input: linear depth in red for the blur amount.
#pragma velmora_effect SceneDepthOfField
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
in float vViewDepth;
void main()
{
    oC0 = vec4(vViewDepth, 0.0, 0.0, 1.0);
}
#endif
