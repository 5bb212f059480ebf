#pragma once

#include "animvalues/keyframes/KeyframedValue.h"

class PlaybackController;

// What LipSync 2.0 does to the curves and controllers of its chores, beside
// what their own classes offer.
namespace phoneme_chore {

// Appends a key to a weight curve (tangent mode 0 counts as Knot) and puts the
// keys in time order, keys of equal times in the order they were added.
void AddSample(KeyframedValue<float>& curve, float time, float value, int tangentMode);

// Steps the running contribution fade of a controller that nobody plays (the
// frame update steps only the fades of playing ones): `time` is where the
// controller's clock stands now, `delta` the frame's step. As the frame
// update's own step: the eased curve on the controller's time, the linear one
// by the step; at its end the target holds, a controller asked to pause when
// faded pauses, and the fade callbacks are called.
void UpdateFade(PlaybackController& controller, float time, float delta);

} // namespace phoneme_chore
