#pragma once

#include <cstdint>

#include "meta/MetaClassDescription.h"

// The value of the scene key "Scene Audio Reverb": a number of the reverb
// presets (ReverbPresets), -1 for no reverb on the sounds of that scene.
struct SoundReverbPreset {
    int32_t mPreset = 0;

    static const char* GetMetaTypeName() { return "SoundReverbPreset"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
