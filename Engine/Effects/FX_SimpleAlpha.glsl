// Copies its source target with its alpha, for the draw's blend to lay it
// over what is there.
#pragma velmora_effect FX_SimpleAlpha
#pragma velmora_ship

#include "include/CopySource.glsl"
