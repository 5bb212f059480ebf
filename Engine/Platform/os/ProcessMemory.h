#pragma once

#include <cstdint>

// The memory this process holds in RAM now (its resident set), for the
// benchmarks and tests that show what a change costs; 0 when the system
// does not say.
uint64_t GetResidentBytes();
