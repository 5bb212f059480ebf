#pragma once

#include <algorithm>

// How much of a point light reaches an object whose bounding sphere has the
// given radius, at the given distance between centres: the mean of the
// squared linear falloff at the sphere's near and far sides. The range is
// never taken below 0.001, so a light with max = min still has a falloff.
inline float LightRange(float minDistance, float maxDistance)
{
    const float range = maxDistance - minDistance;
    return range < 0.001f ? 0.001f : range;
}

inline float LightFalloff(float distance, float minDistance, float range)
{
    return std::max(0.0f, 1.0f - std::max(0.0f, distance - minDistance) / range);
}

inline float LightAttenuation(float distance, float radius, float minDistance, float maxDistance)
{
    const float range = LightRange(minDistance, maxDistance);
    const float nearSide = LightFalloff(distance - radius * 0.5f, minDistance, range);
    const float farSide = LightFalloff(distance + radius * 0.5f, minDistance, range);
    return 0.5f * (nearSide * nearSide + farSide * farSide);
}
