#pragma once

#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"

// One part of a render object that a culling mode tests on its own (a
// triangle set of a mesh): its bounds in the object's frame and, when it has
// one, its own place relative to the agent.
struct RenderObjectPart {
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    bool mbHasLocalTransform = false;
    Transform mLocalTransform;
};
