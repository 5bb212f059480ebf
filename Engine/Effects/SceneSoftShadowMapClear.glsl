// Clears a soft shadow map to "no caster": depth 1 and its square.
#pragma velmora_effect SceneSoftShadowMapClear
#pragma velmora_ship

#include "include/ScreenQuadVertex.glsl"

#if defined(PIXEL)
void main()
{
    oC0 = vec4(1.0);
}
#endif
