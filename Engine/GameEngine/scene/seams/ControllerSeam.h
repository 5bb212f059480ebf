#pragma once

#include <cstdint>

#include "shell/seams/Seam.h"

class Scene;

// The playback controllers, built above the scenes. The stand-in knows no
// controller. Main thread only.
class ControllerSeam : public Seam<ControllerSeam> {
public:
    // Sets the flags on every playback controller whose scene
    // (`PlaybackController::GetScene`) is the given one.
    virtual void PlaybackControllerSetFlagsOfScene(Scene&, uint32_t /*flags*/) {}
};
