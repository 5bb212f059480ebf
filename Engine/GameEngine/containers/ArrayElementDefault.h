#pragma once

#include <concepts>

#include "core/math/Color.h"

// The element an array stores when it is given no value (a bare insertion, a
// null value set, a reservation through the container interface): the
// element type's default value, unless the type names another for arrays
// with a static MakeArrayElementDefault().
template <class T>
struct ArrayElementDefault {
    static T Make()
    {
        if constexpr (requires {
                          {
                              T::MakeArrayElementDefault()
                              } -> std::same_as<T>;
                      })
            return T::MakeArrayElementDefault();
        else
            return T();
    }
};

// A colour nobody chose is opaque black: arrays of colours feed tints and
// fades, where a zero alpha would hide what they colour.
template <>
struct ArrayElementDefault<Color> {
    static Color Make() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
};
