// Casters of the 2D shadow: the shadow colour where the texture covers,
// fading from the near to the far distance.
#pragma velmora_effect Scene2DShadow
#pragma velmora_ship
#pragma velmora_ship _SKN

#include "include/MeshVertex.glsl"

#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
uniform vec4 sShadowColor;
uniform float s2DShadowNear;
uniform float s2DShadowFar;
in vec2 vTexCoord;
in float vViewDepth;
void main()
{
    float span = max(s2DShadowFar - s2DShadowNear, 0.0001);
    float fade = 1.0 - clamp((vViewDepth - s2DShadowNear) / span, 0.0, 1.0);
    oC0 = vec4(sShadowColor.rgb, texture(sDiffuseMap, vTexCoord).a * fade);
}
#endif
