// Softens shadow map 0 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap0Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
