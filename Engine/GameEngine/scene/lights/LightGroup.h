#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/Symbol.h"

class LightGroupInstance;
class LightInstance;

// A named group of lights in a scene: mesh materials name the group whose
// lights shine on them, and each light names the groups it belongs to. The
// scene owns its groups (made on first lookup, deleted at shutdown); the
// group owns neither its lights nor the render objects' instances bound to
// it, which it marks whenever its lights change. Main thread only.
class LightGroup : public ListNode<LightGroup, 0>, public WeakPointerID {
public:
    static constexpr TypePoolCounts kBlockPool = {"LightGroup", 64, 32};

    explicit LightGroup(Symbol name) : mName(name) {}
    // Unbinds every instance (their lights reset) and forgets the lights.
    ~LightGroup() override;
    LightGroup(const LightGroup&) = delete;
    LightGroup& operator=(const LightGroup&) = delete;

    // From the "LightGroup" pool; null when it cannot supply a block.
    static LightGroup* Create(Symbol name);
    // Null does nothing. The caller has unlinked the group.
    static void Delete(LightGroup* group);

    // Appends the light (again if it is already here), then marks the instances.
    void AddLight(LightInstance* light);
    // Takes out every entry of the light and marks the instances; a light
    // that is not here changes nothing.
    void RemoveLight(LightInstance* light);
    bool HasLight(const LightInstance* light) const;
    // Every bound instance selects its lights again; the change code does
    // not matter.
    void MarkInstancesDirty(int changeCode);

    void AddInstance(LightGroupInstance* instance);
    // Keeps a copied instance where its source stands.
    void InsertInstanceAfter(const LightGroupInstance* source, LightGroupInstance* instance);
    void RemoveInstance(LightGroupInstance* instance);
    const LinkedList<LightGroupInstance, 0>& GetInstances() const { return mInstances; }

    // The first shadow-casting light that is turned on; null without one.
    LightInstance* FindShadowCastingLight() const;
    // Every spot light in list order, turned on or not; `list` is emptied first.
    void CollectSpotLights(DCArray<LightInstance*>& list) const;
    // Both ignore whether the light is turned on.
    bool HasShadowCastingLight() const;
    bool HasSpotLight() const;
    // Spot and multiplying spot lights: what CollectSpotLights takes.
    static bool IsSpotLight(const LightInstance* light);

    Symbol mName;
    // In joining order.
    DCArray<LightInstance*> mLights;

private:
    LinkedList<LightGroupInstance, 0> mInstances;
};
