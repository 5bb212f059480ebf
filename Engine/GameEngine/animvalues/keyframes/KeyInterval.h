#pragma once

// The reciprocal of a key interval, as keyframed values store it and
// compressed key lists compute it while sampling: d = to - from in single
// precision; 1 / d when d is above 1e-4 (the single-precision constant), else
// 0, so keys that close give the left key's value.
inline float KeyIntervalReciprocal(float from, float to)
{
    const float d = to - from;
    return d > 1e-4f ? 1.0f / d : 0.0f;
}
