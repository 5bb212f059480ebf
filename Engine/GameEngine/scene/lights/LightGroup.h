#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/text/Symbol.h"

class LightGroup;
class LightInstance;

// A named group of lights in a scene: mesh materials name the group whose
// lights shine on them, and each light names the groups it belongs to. The
// scene owns its groups (made on first lookup, deleted at shutdown); the
// group does not own its lights. Main thread only.
class LightGroup : public ListNode<LightGroup, 0> {
public:
    static constexpr TypePoolCounts kBlockPool = {"LightGroup", 64, 32};

    explicit LightGroup(Symbol name) : mName(name) {}
    virtual ~LightGroup() = default;
    LightGroup(const LightGroup&) = delete;
    LightGroup& operator=(const LightGroup&) = delete;

    // From the "LightGroup" pool; null when it cannot supply a block.
    static LightGroup* Create(Symbol name);
    // Null does nothing. The caller has unlinked the group.
    static void Delete(LightGroup* group);

    // Appends the light (again if it is already here), then marks the instances.
    void AddLight(LightInstance* light);
    // Takes the light out when present, then marks the instances either way.
    void RemoveLight(LightInstance* light);
    bool HasLight(const LightInstance* light) const;
    void MarkInstancesDirty(int changeCode);

    Symbol mName;
    DCArray<LightInstance*> mLights;
};
