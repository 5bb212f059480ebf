#pragma once

#include <cstdint>

#include "resource/Handle.h"

class Z6EffectBinary;

// The binary of a type and effect features at the current effect quality level.
Handle<Z6EffectBinary> GetEffectBinary(int effectType, uint32_t effectFeatures);

// The binary of a type and effect features at a quality level: an empty handle
// when the type is not provided at that level (or is unknown) or no effect
// manager is installed; else the manager's handle for the validated features.
Handle<Z6EffectBinary> GetEffectBinaryForQuality(int effectType, uint32_t effectFeatures, int qualityLevel);

// The first effect quality level from `start` to 3 whose lit mesh effect with
// every common material feature loads and is valid; it becomes the current
// level. When none is, the current level stays and is returned.
int SelectEffectQualityLevel(int start);

// The current effect quality level, 0 (best) to 3; 0 until a selection passes.
int GetEffectQualityLevel();
