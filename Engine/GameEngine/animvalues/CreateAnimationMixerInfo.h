#pragma once

#include <cstdint>

class AnimationValueInterfaceBase;

// The record operation 7 (create animation mixer) fills. Callers pass a
// selector of 0; any other selector makes no mixer. The result is the new
// mixer, owned by the caller, or null.
struct CreateAnimationMixerInfo {
    uint32_t mSelector = 0;
    AnimationValueInterfaceBase* mpResult = nullptr;
};
