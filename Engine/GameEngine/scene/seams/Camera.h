#pragma once

#include "core/math/BoundingBox.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/WeakPointer.h"
#include "resource/Ptr.h"

class Agent;

// What scenes ask of a camera. The cameras themselves are built above the
// scenes: their class derives from this one and hangs its objects on agents'
// root nodes (found through CameraSeam). Scenes only hold cameras weakly, so
// a destroyed camera simply reads null in every layer that still lists it.
class Camera : public WeakPointerID {
public:
    // The agent the camera hangs on; null once it has none.
    virtual Ptr<Agent> GetAgent() = 0;
    // Whether the box, placed by the transform and scaled, lies in the
    // camera's view (always true while frustum culling is off).
    virtual bool IsBoundingBoxVisible(const BoundingBox& box, const Transform& place, const Vector3& scale) = 0;
};
