#include "render/instances/RenderSortKey.h"

#include <algorithm>

uint64_t MakeRenderSortKey(int group, int renderLayer, int sequence, float depth, bool farFirst)
{
    // Only the two low bits of the group survive the shift.
    const uint64_t groupBits = uint64_t(uint32_t(group)) << 62;
    const uint64_t layerBits = uint64_t(std::clamp(renderLayer, -32768, 32767) + 32768) << 46;
    // A NaN depth files as 0 rather than reaching the integer conversion.
    float g = depth > 0.0f ? std::min(depth, 1000.0f) / 1000.0f : 0.0f;
    if (farFirst)
        g = 1.0f - g;
    const uint64_t depthBits = uint64_t(uint32_t(g * 16777215.0f)) << 22;
    const uint64_t sequenceBits = uint64_t(std::clamp(sequence, 0, 4194303));
    return groupBits | layerBits | depthBits | sequenceBits;
}
