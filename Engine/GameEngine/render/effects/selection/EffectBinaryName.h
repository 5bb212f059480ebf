#pragma once

#include <cstdint>

#include "core/text/String.h"

// The file extension of effect binaries.
constexpr const char* kEffectBinaryExtension = "z6fxb";

// "_Q4", "_Q3", "_Q2", "_Q1" for the quality levels 0-3; "" for any other value.
const char* GetEffectQualitySuffix(int qualityLevel);

// The file name of the binary of a type, validated effect features and
// quality level: the type's name (empty for an unknown type), the feature
// tags, the quality suffix, "." and the extension; e.g.
// "NormalMap3Lights_SKN_BMP_Q4.z6fxb".
String GetEffectBinaryName(int type, uint32_t effectFeatures, int qualityLevel);
