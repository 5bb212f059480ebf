#pragma once

#include "containers/Map.h"
#include "core/text/Symbol.h"

class PropertySet;

// The run time's state keys of a node or a child, by slot; never stored.
class DlgStatePropKeyOwner {
public:
    virtual ~DlgStatePropKeyOwner() = default;
    // Removes each of the object's keys from the run-time set.
    void RemoveStateKeys(PropertySet* runtimeProps);

    Map<int, Symbol> mStateKeys;
};
