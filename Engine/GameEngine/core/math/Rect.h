#pragma once

#include <cstdint>

// Integer pixel rectangle of windows and viewports. Reflected and serialized in the
// order left, right, top, bottom, which is not the memory order.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr bool operator==(const Rect&) const = default;
    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }

    static constexpr int kSerializedSize = 16;
    // Four little-endian int32 in the order left, right, top, bottom.
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};

// A rectangle of four values, stored and serialized as left, right, top, bottom. A
// type of its own, not a Rect of another element type. Always zero-initialised, so
// records holding one compare and serialize deterministically.
template <typename T>
struct TRect {
    T left = T();
    T right = T();
    T top = T();
    T bottom = T();

    constexpr bool operator==(const TRect&) const = default;
};
