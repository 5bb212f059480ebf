#pragma once

#include "core/seams/Seam.h"

class Agent;
class AnimationValueInterfaceBase;
class PlaybackController;

// Acting and style guides.
class ActingSeam : public Seam<ActingSeam> {
public:
    // Clears the acting run-time maps and records.
    virtual void ClearActingRuntimeState() {}
    // The agent's style module takes a value flagged for it (eValueStyle) of
    // an animation applied on `controller`; false when it refuses it (another
    // chore already drives that key), and the value is then not applied. The
    // stand-in, like an agent without the module, takes every value.
    virtual bool StyleAddAnimatedValue(Agent&, PlaybackController*, AnimationValueInterfaceBase*) { return true; }
    // The controller's values leave the agent.
    virtual void StyleRemoveController(Agent&, PlaybackController*) {}
};
