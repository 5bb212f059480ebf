#pragma once

#include "core/math/Color.h"
#include "core/math/Polar.h"

// The value a new keyframed value gives its range ends and a new key its
// value: T's own default, except where a value type's animation default
// differs from it.
template <class T>
struct KeyframeDefaultValue {
    static T Make() { return T{}; }
};

// Opaque black.
template <>
struct KeyframeDefaultValue<Color> {
    static Color Make() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
};

// The unit radius.
template <>
struct KeyframeDefaultValue<Polar> {
    static Polar Make() { return Polar(1.0f, 0.0f, 0.0f); }
};
