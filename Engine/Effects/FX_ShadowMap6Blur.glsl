// Softens shadow map 6 before the shadow buffer reads it.
#pragma velmora_effect FX_ShadowMap6Blur
#pragma velmora_ship

#include "include/ShadowMapBlur.glsl"
