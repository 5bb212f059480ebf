#pragma once

#include <cstdint>

// How much post-processing the frame passes and the screen-space block do.
enum PostProcessingQuality : int32_t {
    ePostProcessingHigh = 0,
    ePostProcessingMedium = 1,
    ePostProcessingLow = 2,
    ePostProcessingOff = 3,
};

// What a requested render quality level (the scripts' 0-9, 9 best) means for
// effects: the effect quality level selection starts from, and the
// post-processing quality.
struct RenderQualitySettings {
    int32_t mEffectQualityStart;
    PostProcessingQuality mPostProcessing;
};

// Levels below 2 and above 9 get the settings of level 2.
RenderQualitySettings GetRenderQualitySettings(int requestedLevel);
