#pragma once

#include <cstdint>

#include "animvalues/keyframes/KeyframeSampleBase.h"
#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"

// Access to the keys of a keyframed value without knowing its value type:
// playback and the dialog chore player read key times through it. Every
// KeyframedValue<T> starts with this part. It owns nothing and is never
// deleted through this interface (a keyframed value is deleted through its
// animated-value part).
class KeyframedValueInterface {
public:
    virtual Symbol GetName() { return Symbol(); }
    virtual int GetNumSamples() { return 0; }
    // The key record at the index; null outside [0, GetNumSamples()).
    virtual KeyframeSampleBase* GetSample(int) { return nullptr; }
    // The description of the key record (KeyframedValue<T>::Sample).
    virtual MetaClassDescription* GetSampleType() { return nullptr; }
    // The key's value (a T); null outside the keys.
    virtual void* GetSampleValue(int) { return nullptr; }
    virtual MetaClassDescription* GetValueType() { return nullptr; }
    // True when the value's flags and the mask share a bit.
    virtual bool TestFlag(uint32_t) { return false; }
    virtual void SetFlag(uint32_t) {}
    virtual void ClearFlag(uint32_t) {}
    // Bits 24 to 31 of the flags as a signed byte.
    virtual int GetValueKind() { return 0; }
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectAddress() { return this; }

    // The index of the last key whose time is not after `time`, by a linear
    // scan; -1 when every key is later or there are none.
    int FindSampleAtTime(float time);

    static const char* GetMetaTypeName() { return "KeyframedValueInterface"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // The dynamic-description entry of keyframed values: the complete object
    // and its own description, asked through this part.
    static void GetDynamicClassDescription(void** object, MetaClassDescription** description);

protected:
    KeyframedValueInterface() = default;
    KeyframedValueInterface(const KeyframedValueInterface&) = default;
    KeyframedValueInterface& operator=(const KeyframedValueInterface&) = default;
    ~KeyframedValueInterface() = default;
};
