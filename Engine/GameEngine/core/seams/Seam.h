#pragma once

#include <atomic>

// The one way a lower library calls a later one. The lower library owns T,
// one small interface per later subsystem (named after it: RenderSeam,
// AnimationSeam), declared in the lowest library that calls it so that every
// caller above finds the whole contract in one place. T derives from Seam<T>;
// T's own bodies are the stand-in: they do nothing or answer neutrally. The
// later library derives from T, overrides what it does and installs one
// object from its install function (the composition root runs those in
// order). Operations carry the names the subsystem gives them, with the class
// name in front for a class other than the seam's main one
// (ChoreInstUpdateAll). Install on the main thread before the engine starts
// or between runs, never while a frame runs; Get may be called from any
// thread that the seam's own contract allows.
template <class T>
class Seam {
public:
    Seam() = default;
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;
    virtual ~Seam() = default;

    // The installed implementation, or the stand-in when none is.
    static T& Get()
    {
        T* installed = spInstalled.load(std::memory_order_acquire);
        return installed ? *installed : StandIn();
    }

    // Installs `implementation` (null: the stand-in again) and returns the one
    // it replaces (null when that was the stand-in). The caller keeps
    // ownership; the object must stay alive while it is installed.
    static T* Install(T* implementation) { return spInstalled.exchange(implementation, std::memory_order_acq_rel); }

    static bool IsStandIn() { return spInstalled.load(std::memory_order_acquire) == nullptr; }

    static T& StandIn()
    {
        static T sStandIn;
        return sStandIn;
    }

private:
    static inline std::atomic<T*> spInstalled{nullptr};
};

// Installs an implementation for a scope and puts the previous one back.
template <class T>
class ScopedSeam {
public:
    explicit ScopedSeam(T* implementation) : mpPrevious(T::Install(implementation)) {}
    ~ScopedSeam() { T::Install(mpPrevious); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    T* mpPrevious;
};
