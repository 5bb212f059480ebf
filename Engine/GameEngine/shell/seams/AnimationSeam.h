#pragma once

#include <cstdint>

#include "shell/seams/Seam.h"

class MetaClassDescription;

// Playback controllers, chores and animation managers.
class AnimationSeam : public Seam<AnimationSeam> {
public:
    // Advances every playback controller; runs also in frames whose delta is 0.
    // Seconds: the frame delta and the measured time before clamping.
    virtual void UpdateAll(float /*delta*/, float /*rawDelta*/) {}
    virtual void EndAll() {}
    // Deletes the controllers nobody references.
    virtual void DeleteUnreferenced() {}
    // Sets `flag` on the root controller of every controller in the global
    // list (a resume sets 0x100000).
    virtual void SetFlagOnRootControllers(uint32_t /*flag*/) {}

    virtual void ChoreInstUpdateAll() {}
    // The frame passes -2.
    virtual void AnimationManagerUpdateAll(int /*mode*/) {}
    // Start-up: every entry of the mixing-weight table back to 1.0.
    virtual void ResetUnitWeights() {}
    // Operation 7 of a handle type: a new mixer of handle values for the
    // handle type's description, owned by the caller; null when there is none.
    virtual void* CreateHandleMixer(MetaClassDescription* /*handleType*/) { return nullptr; }
};
