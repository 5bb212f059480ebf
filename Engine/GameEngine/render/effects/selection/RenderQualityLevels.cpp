#include "render/effects/selection/RenderQualityLevels.h"

namespace {

// By requested level. Note that 7 and 8 trade post-processing for the best
// effects, while 5 and 6 keep high post-processing with cheaper effects.
constexpr RenderQualitySettings kByLevel[] = {
    {3, ePostProcessingOff},    // 0
    {3, ePostProcessingOff},    // 1
    {3, ePostProcessingOff},    // 2
    {3, ePostProcessingOff},    // 3
    {2, ePostProcessingLow},    // 4
    {1, ePostProcessingHigh},   // 5
    {1, ePostProcessingHigh},   // 6
    {0, ePostProcessingMedium}, // 7
    {0, ePostProcessingMedium}, // 8
    {0, ePostProcessingHigh},   // 9
};
constexpr int kLevelCount = sizeof(kByLevel) / sizeof(kByLevel[0]);

} // namespace

RenderQualitySettings GetRenderQualitySettings(int requestedLevel)
{
    return requestedLevel >= 0 && requestedLevel < kLevelCount ? kByLevel[requestedLevel] : kByLevel[0];
}
