// High-quality shadows: the shadow buffer with a 3 x 3 filter over each map.
#pragma velmora_effect SceneShadowBufferHQ
#pragma velmora_ship
#pragma velmora_ship _SKN
#pragma velmora_variance _1SL _2SL _3SL _4SL _5SL _6SL _7SL _LQ _FOG
// Darkens what the lit pass drew: the colour below times the light let through.
#pragma velmora_state AlphaBlendEnable 1 BlendOp 1 SrcBlend 1 DestBlend 3 ZWrite 0

#if defined(PIXEL)
const int kFilterSize = 3;
const float kFilterSpread = 1.0;
#endif

#include "include/ShadowBuffer.glsl"

#if defined(PIXEL)
float Coverage()
{
    return 1.0;
}
#endif
