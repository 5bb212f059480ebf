#pragma once

#include "core/seams/Seam.h"

class Agent;
class AnimationValueInterfaceBase;
class MetaClassDescription;
class PlaybackController;

// Walk boxes, paths, cameras, the navigation camera and movers (subsystem
// 19): what the shell, the scenes and the script functions need of them.
// Cameras themselves derive from scene/cameras/Camera.h. The stand-in knows
// no walk boxes and moves nothing.
class NavigationSeam : public Seam<NavigationSeam> {
public:
    virtual void NavCamPeriodicCall() {}
    // Marks every navigation camera for a reset (a completed chore asks for
    // it); the caller holds the frame's render.
    virtual void NavCamResetAll() {}
    // Seconds.
    virtual void MoverUpdateAll(float /*delta*/) {}
    // The agent's mover (`Mover`, object data of its node under the empty
    // name), found or made, takes the agent and adds the controller to its own
    // controllers, whose completion unbinds the mover's values. False when the
    // agent gets no mover: its placement values then go nowhere.
    virtual bool MoverAddController(Agent&, PlaybackController*) { return false; }
    // Binds an absolute-placement value (kind 4) of the controller to the
    // agent's mover; false when it is not taken.
    virtual bool MoverAddValue(Agent&, PlaybackController*, AnimationValueInterfaceBase*) { return false; }
    // Every camera recomputes its projection for a new window size.
    virtual void CameraUpdateAllProjections() {}
    // Stops every physics mover; scene removal keeps their targets (false).
    virtual void PhysicsStopAllMovingAgents(bool /*resetTargets*/) {}

    // The description of the `WalkBoxes` resource's handle (the scene key
    // "Walk Boxes"); null while no such type exists.
    virtual MetaClassDescription* GetWalkBoxesHandleDescription() { return nullptr; }
};
