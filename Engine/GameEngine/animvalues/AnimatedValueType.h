#pragma once

#include "animvalues/computed/ComputedValueOperations.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"

// The description of value type T as an animated value reports it through
// GetValueType, which is what a mixer asks for operation 48. Handle
// descriptions are built by the resource cache, below the computed values, so
// a handle type receives its operation 48 here, the first time a value of
// that type is asked: every handle type that is animated can be mixed.
template <class T>
struct AnimatedValueType {
    static MetaClassDescription* Get() { return GetMetaClassDescription<T>(); }
};

template <class R>
struct AnimatedValueType<Handle<R>> {
    static MetaClassDescription* Get()
    {
        static MetaClassDescription* const sDescription = [] {
            InstallComputedValueOperation<Handle<R>>();
            return GetMetaClassDescription<Handle<R>>();
        }();
        return sDescription;
    }
};
