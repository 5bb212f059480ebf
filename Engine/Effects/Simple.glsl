// The plainest material: its texture tinted by its colour, unlit.
#pragma velmora_effect Simple
#pragma velmora_ship

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sMaterialDiffuseColor;
in vec2 vTexCoord;
void main()
{
    oC0 = texture(sDiffuseMap, vTexCoord) * sMaterialDiffuseColor;
}
#endif
