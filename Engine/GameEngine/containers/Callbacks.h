#pragma once

#include "core/list/LinkedList.h"
#include "core/object/FunctionBase.h"

class MetaClassDescription;

// Intrusive list of callbacks. It owns its callbacks unless one is marked not
// owned: a callback marked not owned is never deleted by the list. Removing a
// callback while a walk runs (itself or a later one) is safe as long as the
// removal goes through this list.
class Callbacks : public LinkedList<FunctionBase, 0> {
public:
    Callbacks() = default;
    ~Callbacks() { Clear(); }

    void Add(FunctionBase* callback) { Insert(nullptr, callback); }

    // Unlinks the callback; a walk in progress skips past it.
    bool Remove(FunctionBase* callback);

    // Unlinks the callback and deletes it unless it is marked not owned. False
    // (and nothing happens) when it is not in the list.
    bool Delete(FunctionBase* callback);

    // The one ownership rule of callbacks, for a callback in no list: deletes
    // it unless it is marked not owned.
    static void DeleteIfOwned(FunctionBase* callback);

    // Calls every callback, head to tail, with the value and its description.
    void Call(void* value, MetaClassDescription* valueDescription);

    // Hands every callback, head to tail, to visit(callback). Callbacks removed
    // during the walk are skipped, callbacks added are reached. visit returns
    // false when this list may be gone (its owner was destroyed by the call):
    // the walk then ends without touching the list again and answers false.
    template <class Visit>
    bool ForEach(Visit&& visit);

    // Unlinks every callback and deletes those the list owns.
    void Clear();

private:
    struct Walk {
        FunctionBase* mpNext;
        Walk* mpOuter;
    };
    Walk* mpWalk = nullptr;
};

template <class Visit>
bool Callbacks::ForEach(Visit&& visit)
{
    Walk walk{mpHead, mpWalk};
    mpWalk = &walk;
    while (FunctionBase* callback = walk.mpNext) {
        // Taken before the call so the callback may remove itself.
        walk.mpNext = Next(callback);
        if (!visit(callback))
            return false;
    }
    mpWalk = walk.mpOuter;
    return true;
}
