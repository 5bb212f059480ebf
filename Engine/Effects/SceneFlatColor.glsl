// The material colour alone, with the texture's alpha.
#pragma velmora_effect SceneFlatColor
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
#include "include/MaterialAlpha.glsl"
void main()
{
    oC0 = vec4(sMaterialDiffuseColor.rgb, MaterialAlpha());
}
#endif
