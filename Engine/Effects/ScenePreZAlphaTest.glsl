// Depth of alpha-tested geometry: the texture's alpha, tinted by the
// material, goes to the device's alpha test, so holes write no depth.
#pragma velmora_effect ScenePreZAlphaTest
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
#include "include/MaterialAlpha.glsl"
void main()
{
    oC0 = vec4(0.0, 0.0, 0.0, MaterialAlpha());
}
#endif
