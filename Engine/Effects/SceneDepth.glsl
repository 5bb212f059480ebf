// Linear depth (the view-space distance along the view axis) in red, for
// the depth-reading screen passes.
#pragma velmora_effect SceneDepth
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
in float vViewDepth;
void main()
{
    oC0 = vec4(vViewDepth, vViewDepth, vViewDepth, 1.0);
}
#endif
