#pragma once

#include <cstdint>

// The engine's "long" and "unsigned long": 32-bit values that are reflected as
// types of their own (distinct from "int" and "unsigned int") and stored as 4
// bytes. On this platform the C++ long is 64-bit, so they are wrappers that
// convert to and from the 32-bit integer implicitly.
struct Long32 {
    int32_t mValue = 0;

    constexpr Long32() noexcept = default;
    constexpr Long32(int32_t value) noexcept : mValue(value) {}
    constexpr operator int32_t() const noexcept { return mValue; }
};

struct ULong32 {
    uint32_t mValue = 0;

    constexpr ULong32() noexcept = default;
    constexpr ULong32(uint32_t value) noexcept : mValue(value) {}
    constexpr operator uint32_t() const noexcept { return mValue; }
};

static_assert(sizeof(Long32) == 4 && sizeof(ULong32) == 4);
