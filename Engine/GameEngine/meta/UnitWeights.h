#pragma once

// A shared table of 512 weights of 1.0, passed to mixing code wherever no
// per-element weights exist (bones, channels).
constexpr int kUnitWeightCount = 512;

// The table's first entry; valid for the life of the process.
const float* GetUnitWeights();
// Sets every entry back to 1.0 (engine start-up).
void ResetUnitWeights();
