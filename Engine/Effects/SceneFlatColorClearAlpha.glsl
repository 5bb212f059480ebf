// The material colour with alpha 0, to clear the alpha the object covers.
#pragma velmora_effect SceneFlatColorClearAlpha
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform vec4 sMaterialDiffuseColor;
void main()
{
    oC0 = vec4(sMaterialDiffuseColor.rgb, 0.0);
}
#endif
