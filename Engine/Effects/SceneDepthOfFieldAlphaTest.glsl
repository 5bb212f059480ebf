// Depth of field input of alpha-tested geometry: linear depth, the
// texture's alpha going to the device's alpha test.
#pragma velmora_effect SceneDepthOfFieldAlphaTest
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
#include "include/MaterialAlpha.glsl"
in float vViewDepth;
void main()
{
    oC0 = vec4(vViewDepth, 0.0, 0.0, MaterialAlpha());
}
#endif
