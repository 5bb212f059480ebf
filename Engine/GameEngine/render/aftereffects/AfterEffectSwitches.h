#pragma once

// The scene values that choose its after effects ("Sorted Alpha Enable",
// "2D Shadow Enabled", "FX Color Enabled", "FX Levels Enabled", "FX Ambient
// Occlusion Enabled" and its radius).
struct AfterEffectSwitches {
    bool mbSortedAlpha = false;
    bool mb2DShadow = false;
    bool mbColor = false;
    bool mbLevels = false;
    bool mbAmbientOcclusion = false;
    float mAmbientOcclusionRadius = 0.0f;
};
