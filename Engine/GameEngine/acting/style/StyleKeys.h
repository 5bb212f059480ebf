#pragma once

#include "core/text/Symbol.h"

// The keys of "module_style.prop" and the preference of the base idle's fade.
namespace StyleKeys {

inline constexpr const char* kIdlesOn = "Style Idles On";
inline constexpr const char* kBaseIdle = "Style Base Idle";
inline constexpr const char* kBaseIdleTransitionTime = "Style Base Idle Transition Time";
inline constexpr float kBaseIdleFadeIn = 0.5f;
inline constexpr float kBaseIdleFadeOut = 1.5f;

// Slot 1 to 5.
Symbol IdleKey(int slot);
Symbol GuideKey(int slot);
// 1 to 5.
Symbol UserIdleKey(int index);

} // namespace StyleKeys
