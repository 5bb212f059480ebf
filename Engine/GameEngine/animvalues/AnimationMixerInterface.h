#pragma once

// The part of a mixer that animated values reach. Mixers belong to animation
// playback, above this library: its AnimationMixerBase implements this and
// answers it from AsMixer.
class AnimationMixerInterface {
public:
    // Re-sorts the mixer's contributions by priority, parks the empty and
    // negligible ones and clears the mixer's dirty bit. Main thread.
    virtual void Refresh() = 0;

protected:
    ~AnimationMixerInterface() = default;
};
