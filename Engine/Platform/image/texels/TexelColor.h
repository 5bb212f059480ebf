#pragma once

// One texel between decoding and encoding: red, green, blue and alpha as
// floats. Unsigned channels run 0 to 1, signed (bump) channels -1 to 1, float
// formats keep their values. Bump formats put U, V, W, Q (or L) in r, g, b, a,
// as a device samples them.
struct TexelColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
