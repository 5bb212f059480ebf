// Transparent geometry into the sorted-alpha target: its texture and
// material colour under the ambient light, with straight alpha.
#pragma velmora_effect SceneSortedAlpha
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
uniform vec4 sSHParam0;
in vec2 vTexCoord;
void main()
{
    vec4 albedo = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
    oC0 = vec4(albedo.rgb * sSHParam0.rgb, albedo.a);
}
#endif
