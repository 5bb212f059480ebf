#pragma once

#include "shell/seams/Seam.h"

class Agent;
class Camera;

// The cameras, built above the scenes. The stand-in knows no camera: no
// agent has one. Main thread only.
class CameraSeam : public Seam<CameraSeam> {
public:
    // The camera object data of the agent's root node (empty name, never
    // created); null without one.
    virtual Camera* ObjOwnerGetCamera(Agent&) { return nullptr; }
};
