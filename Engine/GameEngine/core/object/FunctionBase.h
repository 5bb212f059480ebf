#pragma once

#include <cstdint>

#include "core/list/ListNode.h"

class MetaClassDescription;

// Base of every callback object. The low 16 bits of mCallForm say how Call
// passes the value; bit 16 marks a callback that a Callbacks list does not own.
class FunctionBase : public ListNode<FunctionBase, 0> {
public:
    static constexpr uint32_t kCallFormMask = 0xFFFF;
    static constexpr uint32_t kNotOwned = 0x10000;

    FunctionBase() = default;
    FunctionBase(const FunctionBase&) = delete;
    FunctionBase& operator=(const FunctionBase&) = delete;
    virtual ~FunctionBase() = default;

    virtual void* GetTarget() const { return nullptr; }
    virtual bool IsEqual(const FunctionBase* other) const = 0;
    virtual MetaClassDescription* GetArgumentDescription() const { return nullptr; }
    virtual void SetTarget(void*) {}
    virtual void Call(void* /*value*/, MetaClassDescription* /*valueDescription*/) {}

    int GetCallForm() const { return static_cast<int>(mCallForm & kCallFormMask); }
    bool IsNotOwned() const { return (mCallForm & kNotOwned) != 0; }
    void SetNotOwned(bool notOwned) { mCallForm = notOwned ? (mCallForm | kNotOwned) : (mCallForm & ~kNotOwned); }

    uint32_t mCallForm = 0;
};
