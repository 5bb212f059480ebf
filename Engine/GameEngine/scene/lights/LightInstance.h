#pragma once

#include "containers/Set.h"
#include "core/list/ListNode.h"
#include "core/text/Symbol.h"
#include "scene/NodeListener.h"

// A light of a scene (the module object of a light agent). What scenes need
// of it so far: its links in the scene's light list and the names of the
// groups it belongs to; the light's keys, transform and shadow cameras are
// not here yet. Main thread only.
class LightInstance : public NodeListener, public ListNode<LightInstance, 0> {
public:
    LightInstance() = default;
    LightInstance(const LightInstance&) = delete;
    LightInstance& operator=(const LightInstance&) = delete;

    // Symbols of the names of the groups the light belongs to.
    Set<Symbol> mGroups;
};
