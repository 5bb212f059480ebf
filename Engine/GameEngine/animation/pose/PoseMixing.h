#pragma once

class AnimationMixerBase;
class AnimationMixerValueInfo;
class SkeletonPose;

// The two ways the skeleton pose mixer fills a pose. `incoming` holds one
// weight per bone of the pose; the pose has its arrays, additive ones
// included.

// The only active contribution, sampled straight into the pose with its
// weights times the incoming ones times its controller's contribution; the
// pass-through factors then take the controller's additive mix.
void MixSinglePose(AnimationMixerBase& mixer, AnimationMixerValueInfo& entry, SkeletonPose& pose,
                   const float* incoming);

// Several: each contribution sampled into a pose of its own, the poses of one
// priority combined bone by bone into a level result, the level results
// layered from the lowest priority up. Down to the lowest additive priority
// the walk also gathers additive transforms and the share of lower animation
// that passes each bone. A level that covers every bone ends the walk (once
// nothing passes any more, in that upper part), so lower contributions are
// not even sampled.
void MixPoseLevels(AnimationMixerBase& mixer, SkeletonPose& pose, const float* incoming);
