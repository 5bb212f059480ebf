#pragma once

#include <cstdint>

#include "containers/Set.h"
#include "core/list/ListNode.h"
#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "scene/lights/LightInstance.h"
#include "scene/render/ShaderParams.h"

class LightGroup;
class MetaClassDescription;

// One render object's binding to one light group: the lights chosen for its
// draws and the bounds of the textures that use the group. Render objects
// hold these by value in arrays, so a copy takes the source's place in the
// group's instance list (the source leaves it when destroyed) and the list
// never points at freed storage. Main thread only.
class LightGroupInstance : public ShaderParams, public ListNode<LightGroupInstance, 0> {
public:
    static constexpr int kSlotCount = 4;

    struct Slot {
        LightInstance* mpLight = nullptr;
        float mWeight = 0.0f;
    };
    // Ordered by creation, not by address, so every run lists (and hands
    // specular directions to) the same lights first.
    using LightSet = Set<LightInstance*, LightInstanceOrder>;

    LightGroupInstance();
    LightGroupInstance(const LightGroupInstance& other);
    LightGroupInstance& operator=(const LightGroupInstance& other);
    ~LightGroupInstance() override;

    // Leaves the current group (resetting the lights), then joins `group`;
    // null leaves it unbound. lightsChanged is not touched.
    void SetGroup(LightGroup* group);
    void LeaveGroup();
    // Empties the slots, the sets and the ambient light; the binding, the
    // bounds and lightsChanged stay.
    void ResetLights();
    void MarkLightsDirty() { lightsChanged = 1; }

    Vector3 GetBoundingSphereCenter() override { return bounds.mCenter; }
    float GetBoundingSphereRadius() override { return bounds.mRadius; }
    Symbol GetLightingGroup() override { return groupName; }

    // Size and lifecycle only: render objects describe their arrays of these.
    static const char* GetMetaTypeName() { return "LightGroupInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // The empty box: any union with it gives the other box.
    static constexpr BoundingBox kEmptyBox{Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                                           Vector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f)};

    Slot slots[kSlotCount];
    LightSet otherLights;
    LightSet directionalLights;
    LightInstance* ambientLight = nullptr;
    uint8_t lightsChanged = 1;
    LightGroup* group = nullptr;
    Symbol groupName;
    Sphere bounds;
    BoundingBox box = kEmptyBox;
    // Set when any diffuse texture bound to the group has the matching flag.
    uint8_t flags[3] = {};

private:
    void CopyValues(const LightGroupInstance& other);
};
