#pragma once

#include "core/list/LinkedList.h"
#include "core/object/FunctionBase.h"

class MetaClassDescription;

// Intrusive list of callbacks. It owns its callbacks unless one is marked not
// owned. Removing a callback while Call runs (itself or a later one) is safe
// as long as the removal goes through this list.
class Callbacks : public LinkedList<FunctionBase, 0> {
public:
    Callbacks() = default;
    ~Callbacks() { Clear(); }

    void Add(FunctionBase* callback) { Insert(nullptr, callback); }

    // Unlinks the callback; a walk in progress skips past it.
    bool Remove(FunctionBase* callback);

    // Calls every callback, head to tail, with the value and its description.
    void Call(void* value, MetaClassDescription* valueDescription);

    // Unlinks every callback and deletes those the list owns.
    void Clear();

private:
    struct Walk {
        FunctionBase* mpNext;
        Walk* mpOuter;
    };
    Walk* mpWalk = nullptr;
};
