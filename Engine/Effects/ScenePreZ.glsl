// Depth only: the colour writes are off in the pass's state, the colour is
// black.
#pragma velmora_effect ScenePreZ
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
void main()
{
    oC0 = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
