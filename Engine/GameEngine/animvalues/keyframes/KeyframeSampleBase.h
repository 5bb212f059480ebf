#pragma once

#include "animvalues/keyframes/TangentMode.h"

// The fields every key record of a keyframed value starts with, whatever its
// value type: code that does not know the type reads key times through it.
struct KeyframeSampleBase {
    float mTime = 0.0f;
    // 1 / (next key's time - mTime); 0 when the next key is 1e-4 s or closer;
    // 1 on the last key. Derived from the times, never stored.
    float mRecipTimeToNextSample = 1.0f;
    // The author's choice between interpolating and holding: it only settles
    // a key whose tangent mode is unknown (UpdateRecipTimes).
    bool mbInterpolateToNextKey = true;
    int mTangentMode = eTangentUnknown;
};
