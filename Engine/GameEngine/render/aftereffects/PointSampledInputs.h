#pragma once

#include "render/states/Z6SamplerStateBlock.h"

class Z6AfterEffect;
class Z6RenderTarget;
class Z6Texture;

// While it lives, the inputs of a one-pass after-effect step that its
// program reads at each pixel's own texture coordinate, and that are as
// large as the viewport the step draws over, are sampled at points: the
// screen quad then puts every pixel's fetch on a texel's centre, where a
// linear filter reads that texel alone, so the picture stays the same and
// each fetch reads one texel instead of four (on a software rasteriser the
// larger part of such a pass). Restores the inputs' own sampling after.
class PointSampledInputs {
public:
    // `target`: what the step draws into (null: the back buffer).
    PointSampledInputs(Z6AfterEffect& entry, const Z6RenderTarget* target);
    ~PointSampledInputs();
    PointSampledInputs(const PointSampledInputs&) = delete;
    PointSampledInputs& operator=(const PointSampledInputs&) = delete;

    int GetCount() const { return mCount; }
    // Whether a step of `effectId` reads every input at the pixel's own coordinate.
    static bool ReadsAtOwnTexel(int effectId);
    // On at start; off, every input keeps its own sampling (to compare).
    static void Enable(bool on) { sbEnabled = on; }
    static bool IsEnabled() { return sbEnabled; }

private:
    static constexpr int kMaxInputs = 4;
    Z6Texture* mpTextures[kMaxInputs] = {};
    Z6SamplerStateBlock mSaved[kMaxInputs];
    int mCount = 0;
    static inline bool sbEnabled = true;
};
