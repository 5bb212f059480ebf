#include "containers/Callbacks.h"

bool Callbacks::Remove(FunctionBase* callback)
{
    for (Walk* walk = mpWalk; walk; walk = walk->mpOuter)
        if (walk->mpNext == callback)
            walk->mpNext = Next(callback);
    return LinkedList<FunctionBase, 0>::Remove(callback);
}

void Callbacks::Call(void* value, MetaClassDescription* valueDescription)
{
    Walk walk{mpHead, mpWalk};
    mpWalk = &walk;
    while (FunctionBase* callback = walk.mpNext) {
        // Taken before the call so the callback may remove itself.
        walk.mpNext = Next(callback);
        callback->Call(value, valueDescription);
    }
    mpWalk = walk.mpOuter;
}

void Callbacks::Clear()
{
    while (FunctionBase* callback = mpHead) {
        Remove(callback);
        if (!callback->IsNotOwned())
            delete callback;
    }
}
