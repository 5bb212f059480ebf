#pragma once

#include "animation/controllers/PlaybackController.h"
#include "containers/Callbacks.h"
#include "propertyset/CountedMethod1.h"

// Deletes the first of the controller's callbacks in `callbacks` that calls a
// member of `owner` (`function`, or any member when none is given); false
// when there is none. The instances, wraps and playbacks that hook chore
// controllers take their callbacks off this way.
template <class C>
bool DeleteBoundCallback(Callbacks& callbacks, C* owner,
                         typename Method1<C, PlaybackController, Ptr<C>>::Function function = nullptr)
{
    using Bound = Method1<C, PlaybackController, Ptr<C>>;
    for (FunctionBase* c = callbacks.GetHead(); c; c = Callbacks::Next(c)) {
        auto* bound = dynamic_cast<Bound*>(c);
        if (bound && bound->mOwner.get() == owner && (!function || bound->mpFunction == function))
            return callbacks.Delete(c);
    }
    return false;
}
