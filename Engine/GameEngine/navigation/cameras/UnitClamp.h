#pragma once

// Into [0, 1]: a value not above 0 (NaN included) gives 0, one not below 1 gives 1.
inline float ClampUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value >= 1.0f ? 1.0f : value;
}
