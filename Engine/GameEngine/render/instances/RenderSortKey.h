#pragma once

#include <cstdint>

// Packs the order of a render instance into one unsigned 64-bit key: sort
// group (bits 63-62), render layer (61-46, biased by 32768), depth (45-22,
// 0..1000 world units scaled to 24 bits, reversed when far first) and
// sequence (21-0). Keys compare as plain unsigned numbers.
uint64_t MakeRenderSortKey(int group, int renderLayer, int sequence, float depth, bool farFirst);
