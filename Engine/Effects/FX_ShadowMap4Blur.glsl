// Softens shadow map 4 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap4Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
