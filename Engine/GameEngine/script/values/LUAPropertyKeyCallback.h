#pragma once

#include "core/memory/TypeBlockPool.h"
#include "core/text/Symbol.h"
#include "script/values/LUAFunction.h"

class PropertySet;

// A Lua function registered as the callback of a property-set key: when the
// set runs its key callbacks, the function receives the key (a symbol) and
// the key's value at that moment. Releasing its reference takes it out of
// the set, which deletes it. Objects come from the "LUAPropertyKeyCallback"
// pool. Main thread only.
class LUAPropertyKeyCallback : public LUAFunction {
public:
    static constexpr TypePoolCounts kBlockPool = {"LUAPropertyKeyCallback", 256, 256};

    LUAPropertyKeyCallback() = default;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Records where the callback is registered (the set keeps no count of
    // the callback's view of it: the set deletes the callback when it goes).
    void SetKey(Symbol key, PropertySet* set, MetaClassDescription* valueType);
    Symbol GetKey() const { return mKey; }
    PropertySet* GetPropertySet() const { return mpPropertySet; }

    // Also requires the same key and the same set.
    bool IsEqual(const FunctionBase* other) const override;
    // The value type recorded at registration.
    MetaClassDescription* GetArgumentDescription() const override;
    // Runs the function with (key, the key's current value); the value and
    // type handed in are not used.
    void Call(void* value, MetaClassDescription* valueDescription) override;
    // Drops the reference and leaves the set, which deletes this object:
    // nothing may touch it afterwards.
    void ReleaseReference() override;

private:
    Symbol mKey;
    PropertySet* mpPropertySet = nullptr;
    MetaClassDescription* mpValueType = nullptr;
};
