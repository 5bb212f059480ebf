/*
 * Defines the symbols the footstep settings are stored under, so that the schema writer, the key
 * callbacks and the step check all use the same keys.
 */
#pragma once

#include "core/text/Symbol.h"

// The keys of "module_footsteps.prop", in the schema's order.
namespace footstep_keys {
inline const Symbol kFootNodes("Footsteps - Foot Nodes");
inline const Symbol kSoundFiles("Footsteps - Sound files");
inline const Symbol kVolumeAdjust("Footsteps - Volume Adjust");
inline const Symbol kMinHeight("Footsteps - Min Height");
inline const Symbol kMaxHeight("Footsteps - Max Height");
inline const Symbol kUseWalkAnimator("Footsteps - Use Walk Animator");
inline const Symbol kPreload("Footsteps - Preload");
} // namespace footstep_keys
