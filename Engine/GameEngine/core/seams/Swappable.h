#pragma once

#include <type_traits>

#include "core/seams/Installed.h"

// A service one library declares and implements itself, swapped for another
// of that library's own (the effect manager at device creation, the archive
// mounting at the engine's start-up) or for a test's: the clock's time
// sources, the platform's outside effects. T derives from Swappable<T>; T's
// own bodies are the real service. Not a way up the layers: a lower library
// calls a later one through a Seam<T> (Seam.h). Installing follows
// Installed.h's threading rule.
template <class T>
class Swappable : public Installed<T> {
protected:
    Swappable() = default;
};

// Installs a replacement for a scope and puts the previous one back.
template <class T>
class ScopedSwap : public ScopedInstall<T> {
public:
    explicit ScopedSwap(T* replacement) : ScopedInstall<T>(replacement)
    {
        static_assert(std::is_base_of_v<Swappable<T>, T>, "a seam is installed through ScopedSeam");
    }
};
