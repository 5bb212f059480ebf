// The material colour alone, opaque.
#pragma velmora_effect SceneFlatColorNoAlpha
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform vec4 sMaterialDiffuseColor;
void main()
{
    oC0 = vec4(sMaterialDiffuseColor.rgb, 1.0);
}
#endif
