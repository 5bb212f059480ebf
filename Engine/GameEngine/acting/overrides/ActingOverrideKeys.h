#pragma once

#include "core/text/Symbol.h"

// The override keys every acting level may set, and what a getter answers
// when no level of the chain sets one. -9999 marks a priority or delay that
// no level sets.
namespace ActingOverrideKeys {

inline constexpr Symbol kPriority("Priority");
inline constexpr Symbol kFadeTime("Fade Time");
inline constexpr Symbol kPreDelay("Pre-Delay");
inline constexpr Symbol kPostDelay("Post-Delay");
inline constexpr Symbol kScaleRange("Scale Range");
inline constexpr Symbol kContributionRange("Contribution Range");
inline constexpr Symbol kBlending("Blending");
inline constexpr Symbol kResourceGroups("Resource Groups");

inline constexpr int kUnsetPriority = -9999;
inline constexpr float kDefaultFadeTime = 0.25f;
inline constexpr float kUnsetDelay = -9999.0f;
inline constexpr int kDefaultBlending = 4; // eTangentFlat

} // namespace ActingOverrideKeys
