#pragma once

#include "containers/Map.h"
#include "core/text/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

class PropertySet;

// The run time's state keys of a node or a child, by slot; never stored.
// A key is the object's id continued with a suffix, so it is the same in
// every run and save game.
class DlgStatePropKeyOwner {
public:
    // The slot of the dies-off key and its suffix.
    static constexpr int kDiedOffKeyIndex = 256;
    static constexpr const char* kDiedOffKeySuffix = "vis died off";

    virtual ~DlgStatePropKeyOwner() = default;
    // Keeps a slot's first key.
    void AddStateKey(Symbol objectId, int index, const String& suffix);
    // The slot's key, or the empty Symbol.
    const Symbol& GetStateKey(int index) const;
    // Removes each of the object's keys from the set.
    void RemoveStateKeys(PropertySet* props);
    // Forgets what runs left in the set of the object with the id: its state
    // keys (the dies-off key among them, registered or not) and its
    // execution count. Nothing else changes.
    void ClearRuntimeState(const DlgObjID& objectId, PropertySet* runtimeProps);

    Map<int, Symbol> mStateKeys;
};
