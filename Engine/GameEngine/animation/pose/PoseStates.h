#pragma once

// The three-way state of a per-bone sum over n bones (coverage, pass-through,
// a level's mode): 1 when the sum reaches n, 0 when it is nothing, else 2.
// Compared in double precision, as the thresholds are written.
inline int PoseStateOf(float sum, int n)
{
    if (double(sum) >= double(n) - 0.000001)
        return 1;
    if (double(sum) <= 0.000001)
        return 0;
    return 2;
}
