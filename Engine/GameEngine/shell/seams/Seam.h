#pragma once

// The shell calls the subsystems above it (and the ones not built yet) through
// one small interface per subsystem. T derives from Seam<T>; T's own bodies are
// the stand-in: they do nothing or answer neutrally. Operations carry the
// names the subsystem gives them, with the class name in front for a class
// other than the seam's main one (ChoreInstUpdateAll). A library that
// implements a subsystem derives from T, overrides what it does and installs
// one object from an exported function its users call before start-up. Main
// thread only; install before the engine starts or between runs, never while
// a frame runs.
template <class T>
class Seam {
public:
    Seam() = default;
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;
    virtual ~Seam() = default;

    // The installed implementation, or the stand-in when none is.
    static T& Get() { return spInstalled ? *spInstalled : StandIn(); }

    // Installs `implementation` (null: the stand-in again) and returns the one
    // it replaces (null when that was the stand-in). The caller keeps
    // ownership; the object must stay alive while it is installed.
    static T* Install(T* implementation)
    {
        T* previous = spInstalled;
        spInstalled = implementation;
        return previous;
    }

    static bool IsStandIn() { return spInstalled == nullptr; }

    static T& StandIn()
    {
        static T sStandIn;
        return sStandIn;
    }

private:
    static inline T* spInstalled = nullptr;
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
