#pragma once

#include <type_traits>

#include "core/seams/Installed.h"

// The one way a lower library calls a later one. The lower library owns T,
// one small interface per later subsystem (named after it: RenderSeam,
// AnimationSeam), declared in the `seams/` folder of the lowest library that
// calls it so that every caller above finds the whole contract in one place.
// T derives from Seam<T>; T's own bodies are the stand-in: they do nothing or
// answer neutrally. The later library derives from T, overrides what it does
// and installs one object from its install function (the composition root
// runs those in order). Operations carry the names the subsystem gives them,
// with the class name in front for a class other than the seam's main one
// (ChoreInstUpdateAll). Installing follows Installed.h's threading rule.
// A service that one library both declares and implements, and only tests
// replace, is a Swappable<T> instead.
template <class T>
class Seam : public Installed<T> {
protected:
    Seam() = default;
};

// Installs a seam's implementation for a scope and puts the previous one back.
template <class T>
class ScopedSeam : public ScopedInstall<T> {
public:
    explicit ScopedSeam(T* implementation) : ScopedInstall<T>(implementation)
    {
        static_assert(std::is_base_of_v<Seam<T>, T>, "a swappable service is installed through ScopedSwap");
    }
};
