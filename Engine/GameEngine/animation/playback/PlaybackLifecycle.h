#pragma once

#include <type_traits>

#include "meta/MetaLifecycle.h"

// The lifecycle of what a chore's playback makes and drops while a game
// plays (its instance, its agents' instances, a chore made to be played): blocks of T's pool, so that
// playing a chore takes nothing from the heap once the pools have grown.
// Sanitizer builds keep heap blocks, where a use after free is reported.
template <class T>
struct PlaybackLifecycle {
    static constexpr auto DynamicDescription()
    {
        if constexpr (std::is_polymorphic_v<T>)
            return &MetaLifecyclePolymorphic<T>::GetDynamicClassDescription;
        else
            return static_cast<void (*)(void**, MetaClassDescription**)>(nullptr);
    }

#if defined(__SANITIZE_ADDRESS__)
    using Blocks = MetaLifecycle<T>;
#else
    using Blocks = MetaLifecyclePooled<T>;
#endif

    static constexpr MetaLifecycleTable kTable = {&Blocks::New,
                                                  &Blocks::Delete,
                                                  &MetaLifecycle<T>::Construct,
                                                  MetaLifecycle<T>::CopyConstructOrNull(),
                                                  &MetaLifecycle<T>::Destroy,
                                                  DynamicDescription()};
};
