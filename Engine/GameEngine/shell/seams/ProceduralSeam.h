#pragma once

#include "shell/seams/Seam.h"

// Procedural animation and lip sync.
class ProceduralSeam : public Seam<ProceduralSeam> {
public:
    // Seconds.
    virtual void WalkAnimatorUpdateAllAgents(float /*delta*/) {}
};
