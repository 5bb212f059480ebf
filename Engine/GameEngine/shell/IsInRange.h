#pragma once

// Whether low <= value <= high; the sound system tests its volumes and
// positions with it.
inline bool IsInRange(float value, float low, float high)
{
    return low <= value && value <= high;
}
