#pragma once

// How a copy between rectangles of different sizes picks its texels.
enum ImageFilter {
    // None where the sizes agree; box where a side shrinks, linear where it grows.
    eImageFilterDefault,
    // No scaling: texels are copied to the same place, and where the source
    // has none the destination gets transparent black.
    eImageFilterNone,
    // The nearest texel.
    eImageFilterPoint,
    // Bilinear between the four nearest texels (edges clamped).
    eImageFilterLinear,
    // The mean of the source area each destination texel covers, weighted by
    // how much of each texel it covers (a 2:1 box filter when halving).
    eImageFilterBox,
};
