#pragma once

#include <cstdint>

class MetaClassDescription;

// One value of any reflected type with that type's description. Values of at
// most kInlineBytes live inside the holder, larger ones in a tracked-heap block
// of exactly the type's size. Every construction, copy and destruction goes
// through the type's lifecycle functions.
class MetaValueHolder {
public:
    // A documented threshold, not derived from pointer size.
    static constexpr uint32_t kInlineBytes = 28;

    MetaValueHolder() = default;
    MetaValueHolder(const MetaValueHolder& other);
    MetaValueHolder& operator=(const MetaValueHolder& other);
    ~MetaValueHolder();

    // Drops the held value, then holds a copy of *value (or a default value
    // when value is null) of the given type; a null type leaves it empty.
    // False when the heap had no room for a large value (the holder is then empty).
    bool Set(const void* value, MetaClassDescription* type);
    void Clear();

    bool IsEmpty() const { return mpType == nullptr; }
    MetaClassDescription* GetType() const { return mpType; }
    void* GetValue();
    const void* GetValue() const;
    bool IsInline() const;

private:
    MetaClassDescription* mpType = nullptr;
    alignas(8) unsigned char mStorage[kInlineBytes] = {};
};
