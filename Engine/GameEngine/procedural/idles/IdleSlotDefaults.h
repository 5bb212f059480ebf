#pragma once

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

// How one idle transition runs: its time and its style. The style is stored
// through mTransitionStyleDummy, which the serialize operation fills from it
// and reads back into it.
struct IdleTransitionSettings {
    // Styles; eDefault in an override means "not set".
    enum Style : int32_t { eDefault = 1, eImmediate = 2, eLinear = 3, eEase = 4 };
    // A time of kUnsetTime in an override means "not set".
    static constexpr float kUnsetTime = -1.0f;

    static const char* GetMetaTypeName() { return "IdleTransitionSettings"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);

    float mTransitionTime = 0.25f;
    int32_t mTransitionStyle = eEase;
    int32_t mTransitionStyleDummy = eEase;
};

// The preferences' defaults of one idle slot: the transition into the slot
// ("In"), between its idles ("Transition") and out of it ("Out"), the
// priority its current idle plays at, and a name for tools.
struct IdleSlotDefaults {
    static constexpr int32_t kUnsetPriority = -99999;

    static const char* GetMetaTypeName() { return "IdleSlotDefaults"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    IdleTransitionSettings mTransitionInDefault;
    IdleTransitionSettings mTransitionDefault;
    IdleTransitionSettings mTransitionOutDefault;
    int32_t mBasePriority = 100;
    Symbol mSlotFriendlyName;
};

// Slot 1 is the background slot, slots 2 to 11 the idle slots 1 to 10.
constexpr int kIdleFirstSlot = 1;
constexpr int kIdleLastSlot = 11;

// The preference key of a slot's defaults; the empty Symbol outside 1 to 11.
Symbol GetIdleSlotKey(int slot);
// The text of that key ("Idle Defaults: Background Slot", "Idle Defaults:
// Idle Slot 1" ...); null outside 1 to 11.
const char* GetIdleSlotKeyName(int slot);

// The defaults stored in the engine preferences for the slot (parents
// searched), or null: a slot outside 1 to 11, no loaded preferences, no key,
// or a key of another type.
IdleSlotDefaults* GetIdleSlotDefaults(int slot);
// The same lookup by a key of any name.
IdleSlotDefaults* FindIdleSlotDefaults(Symbol key);
// Whether `value` is, now, the value of a key of the engine preferences or
// of a set they inherit from: what a script was handed may have gone since
// (its key removed or replaced, the preferences reset).
bool IsStoredIdleSlotDefaults(const IdleSlotDefaults* value);
