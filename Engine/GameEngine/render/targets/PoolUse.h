#pragma once

#include <cstdint>

// Whether the pool has handed an object out, and the frame it last did.
class PoolUse {
public:
    // False when already in use; stamps the frame counter.
    bool MarkInUse();
    // False when not in use.
    bool MarkFree();
    bool IsInUse() const { return mbInUse; }
    int32_t GetLastUse() const { return mLastUse; }

private:
    bool mbInUse = false;
    int32_t mLastUse = 0;
};
