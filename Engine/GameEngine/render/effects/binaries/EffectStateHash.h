#pragma once

#include <cstdint>

// A hash of every table the effect binaries are built against: the effect
// types, the shader parameters, their array counts and groups, and the layout
// of the render-state block. Written into every saved binary so a binary built
// against other tables can be told apart; loading does not compare it.
uint32_t ComputeEffectStateHash();
