#pragma once

#include "core/math/Sphere.h"
#include "core/text/Symbol.h"

// What the shadow manager reads of a render object that can cast shadows (the
// mesh render object, which returns itself from
// RenderObjectInterface::GetShadowCaster). Scale and agent come from the
// render object itself. Main thread only.
class ShadowCaster {
public:
    virtual ~ShadowCaster() = default;

    // The object's "Cast Shadow" switch.
    virtual bool CastsShadows() const = 0;
    // The object's constant alpha; -1 when it has none.
    virtual float GetAlphaStreamValue() const = 0;
    // The names of the light groups its textures are lit by, in the order of
    // its light-group map (index 0 to count - 1).
    virtual int GetLightGroupNameCount() const = 0;
    virtual Symbol GetLightGroupName(int index) const = 0;
    // Its bounding sphere in its agent's space, unscaled.
    virtual Sphere GetLocalBoundingSphere() = 0;
};
