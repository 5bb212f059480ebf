// Copies its source target.
#pragma velmora_effect FX_Simple
#pragma velmora_ship

#include "include/CopySource.glsl"
