#pragma once

#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"

class PropertySet;

// A key callback that calls into an object (its guard). When the guard dies,
// every such callback still registered anywhere is removed from its set, so a
// dead object is never called from a flush. The callbacks of one guard are
// chained through their own links, so joining and leaving the registry are
// constant-time and a guard's death costs one step per callback.
class GuardedKeyCallback : public FunctionBase {
public:
    explicit GuardedKeyCallback(const void* guard);
    ~GuardedKeyCallback() override;

    // Called when the callback joins a set's key (the set owns it from then on).
    void SetOwner(PropertySet* owner, Symbol key)
    {
        mpOwnerSet = owner;
        mOwnerKey = key;
    }
    PropertySet* GetOwnerSet() const { return mpOwnerSet; }
    const void* GetGuard() const { return mpGuard; }
    // The guard is gone: the callback must do nothing from now on.
    virtual void DropTarget() = 0;

    // Removes every callback guarded by `guard` from the set that holds it.
    static void ReleaseGuard(const void* guard);
    static bool HasCallbacksGuardedBy(const void* guard);

protected:
    void Rebind(const void* guard);

private:
    friend struct GuardRegistry;

    const void* mpGuard = nullptr;
    PropertySet* mpOwnerSet = nullptr;
    Symbol mOwnerKey;
    GuardedKeyCallback* mpPrevOfGuard = nullptr;
    GuardedKeyCallback* mpNextOfGuard = nullptr;
};

// Base of objects that register member-function key callbacks (Method1): its
// destructor deregisters them.
class KeyCallbackTarget {
public:
    KeyCallbackTarget() = default;
    KeyCallbackTarget(const KeyCallbackTarget&) {}
    KeyCallbackTarget& operator=(const KeyCallbackTarget&) { return *this; }
    ~KeyCallbackTarget() { GuardedKeyCallback::ReleaseGuard(this); }
};
