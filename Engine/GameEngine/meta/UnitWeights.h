#pragma once

// A shared table of weights of 1.0, passed to mixing code wherever no
// per-element weights exist (bones, channels). It starts with 512 entries and
// grows for larger skeletons; tables handed out before keep their size and
// stay valid for the life of the process, so code that stored one reads it
// through PerElementWeights. Main thread.
constexpr int kUnitWeightCount = 512;

// The largest table so far: at least kUnitWeightCount entries.
const float* GetUnitWeights();
// A table of at least `count` entries, grown when needed; null only when the
// heap cannot give a larger one.
const float* GetUnitWeights(int count);
// True when `weights` is the start of a table GetUnitWeights handed out.
bool IsUnitWeights(const float* weights);
// `weights` as they are, or, for null or any unit table, a unit table of at
// least `count` entries (null when none can be had).
const float* PerElementWeights(const float* weights, int count);
// Sets every entry of every table back to 1.0 (engine start-up).
void ResetUnitWeights();
