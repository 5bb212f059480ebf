#pragma once

#include "core/seams/Seam.h"

class IKSkeleton;

// What skeleton instances need of procedural animation (17): the solver an
// instance hands its IK chains to. The stand-in has none, so IK modules bind
// without a chain and move no bone.
class AnimationProceduralSeam : public Seam<AnimationProceduralSeam> {
public:
    // A new solver, owned by the caller; null when there is none.
    virtual IKSkeleton* CreateIKSkeleton() { return nullptr; }
};
