// Linear depth in red, and in alpha whether the texture leaves the pixel
// visible, so cut-outs do not hide what lies behind them.
#pragma velmora_effect SceneDepthVisibility
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
#include "include/MaterialAlpha.glsl"
in float vViewDepth;
void main()
{
    oC0 = vec4(vViewDepth, vViewDepth, vViewDepth, MaterialAlpha());
}
#endif
