#pragma once

#include <cstddef>
#include <new>

#include "core/memory/Heap.h"
#include "core/text/Symbol.h"
#include "propertyset/KeyCallbackTarget.h"

class PropertySet;

// A key callback that copies the value it is called with into a key of
// another set; registered on a key of one set it mirrors that key into the
// target. Removed everywhere when the target set dies.
class PropertyKeyFunction : public GuardedKeyCallback {
public:
    PropertyKeyFunction(PropertySet* target, Symbol key);
    ~PropertyKeyFunction() override;

    static PropertyKeyFunction* Create(PropertySet* target, Symbol key) { return new PropertyKeyFunction(target, key); }

    bool IsEqual(const FunctionBase* other) const override;
    void Call(void* value, MetaClassDescription* valueDescription) override;
    void DropTarget() override { mpTarget = nullptr; }

    static void* operator new(size_t size)
    {
        void* block = Heap::Alloc(size);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { Heap::Free(block); }

    PropertySet* mpTarget;
    Symbol mKey;
};
