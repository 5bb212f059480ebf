#pragma once

#include "core/seams/Seam.h"

class MetaClassDescription;

// Walk boxes, paths, cameras, the navigation camera and movers (subsystem
// 19): what the shell, the scenes and the script functions need of them.
// Cameras themselves derive from scene/cameras/Camera.h. The stand-in knows
// no walk boxes and moves nothing.
class NavigationSeam : public Seam<NavigationSeam> {
public:
    virtual void NavCamPeriodicCall() {}
    // Seconds.
    virtual void MoverUpdateAll(float /*delta*/) {}
    virtual void CameraClearProjectionCache() {}
    // Every camera recomputes its projection for a new window size.
    virtual void CameraUpdateAllProjections() {}
    // Stops every physics mover; scene removal keeps their targets (false).
    virtual void PhysicsStopAllMovingAgents(bool /*resetTargets*/) {}

    // The descriptions of the `WalkBoxes` resource and of its handle (the
    // scene key "Walk Boxes"); null while no such type exists.
    virtual MetaClassDescription* GetWalkBoxesDescription() { return nullptr; }
    virtual MetaClassDescription* GetWalkBoxesHandleDescription() { return nullptr; }
};
