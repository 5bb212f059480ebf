#pragma once

#include "shell/seams/Seam.h"

// Cameras, the navigation camera and movers.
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
};
