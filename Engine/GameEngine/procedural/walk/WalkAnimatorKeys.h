#pragma once

#include "animation/controllers/PlaybackController.h"
#include "core/math/RandomNumbers.h"
#include "core/text/Symbol.h"
#include "resource/Ptr.h"

// What the parts of the walk animator share (WalkAnimator*.cpp): the keys of
// "module_walk_animator.prop" and the agent's keys it reads, and two helpers.
namespace walk_animator {

inline const Symbol kIdle("Walk Animation - Idle");
inline const Symbol kFaceIdle("Walk Animation - Idle Face");
inline const Symbol kForward("Walk Animation - Forward");
inline const Symbol kEyes("Walk Animation - Eyes");
inline const Symbol kTalkingIdle("Talking Idle");
inline const Symbol kTalking("Talking");
inline const Symbol kBlend("Walk Animation - Blend Animations");
inline const Symbol kFadeIn("Walk Animation - Fade In Time");
inline const Symbol kFadeOut("Walk Animation - Fade Out Time");
inline const Symbol kAnimationSet("Walk Animation - Animation Set");
inline const Symbol kWalkBoxes("Walk Animator - Walk Boxes");
inline const Symbol kTurnDampen("Turn Dampen");
inline const Symbol kIdleScaleRange("Idle Scale Range");
inline const Symbol kIdleForceStart("Idle Force Start");
inline const Symbol kUseMinClamp("Use Forward Scale Min Clamp");
inline const Symbol kMinClamp("Forward Scale Min Clamp");
inline const Symbol kWalkSpeedScale("Walk Speed Scale");
inline const Symbol kLookAtTargetNodeName("Look-at Target Node Name");
inline const Symbol kLookAtTargetNodePosition("Look-at Target Node Position");
inline const Symbol kLookAtTargetNodeOffset("Look-at Target Node Offset");
inline const Symbol kShadowProperties("Shadow Properties");
inline const Symbol kEyeLookAtProperties("Eye Look-At Properties");
inline const Symbol kEyeLookAtPosition("Eye Look-At Position");
inline const Symbol kShadowOffset("Shadow Offset");
inline const Symbol kRuntimeVisible("Runtime: Visible");
inline const Symbol kRelativeNode("relativeNode");
inline const Symbol kTransitionTime("Talking Idle Transition Time");

// A draw of the engine's generator as a fraction from 0 to 1.
inline float Fraction()
{
    return float(RandomNumbers::Draw()) / float(RandomNumbers::kMax);
}

// Ends the controller (its callbacks run, it completes) and lets go of it.
inline void EndAndDrop(Ptr<PlaybackController>& controller)
{
    if (Ptr<PlaybackController> ended = controller) {
        controller.reset();
        ended->End();
    }
}

} // namespace walk_animator
