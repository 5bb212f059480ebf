/*
 * Keeps nested walks valid while callbacks are removed, and frees owned ones only after Delete has
 * unlinked them.
 */
#include "containers/Callbacks.h"

bool Callbacks::Remove(FunctionBase* callback)
{
    // Walks can nest, so each one about to visit this callback moves on to its successor, read
    // while the callback is still linked.
    for (Walk* walk = mpWalk; walk; walk = walk->mpOuter)
        if (walk->mpNext == callback)
            walk->mpNext = Next(callback);
    return LinkedList<FunctionBase, 0>::Remove(callback);
}

bool Callbacks::Delete(FunctionBase* callback)
{
    if (!callback || !Contains(callback))
        return false;
    Remove(callback);
    DeleteIfOwned(callback);
    return true;
}

void Callbacks::DeleteIfOwned(FunctionBase* callback)
{
    if (callback && !callback->IsNotOwned())
        delete callback;
}

void Callbacks::Call(void* value, MetaClassDescription* valueDescription)
{
    ForEach([&](FunctionBase* callback) {
        callback->Call(value, valueDescription);
        return true;
    });
}

void Callbacks::Clear()
{
    while (FunctionBase* callback = mpHead)
        Delete(callback);
}
