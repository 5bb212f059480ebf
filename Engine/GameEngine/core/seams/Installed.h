#pragma once

#include <atomic>

// What a seam (Seam.h) and a swappable service (Swappable.h) share: one
// installed object of T at a time, T's own default object while none is.
// Install on the main thread before the engine starts or between runs, never
// while a frame runs; Get may be called from any thread that T's own contract
// allows. Derive from Seam<T> or Swappable<T>, not from this.
template <class T>
class Installed {
public:
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    virtual ~Installed() = default;

    // The installed implementation, or the default one when none is.
    static T& Get()
    {
        T* installed = spInstalled.load(std::memory_order_acquire);
        return installed ? *installed : StandIn();
    }

    // Installs `implementation` (null: the default again) and returns the one
    // it replaces (null when that was the default). The caller keeps
    // ownership; the object must stay alive while it is installed.
    static T* Install(T* implementation) { return spInstalled.exchange(implementation, std::memory_order_acq_rel); }

    static bool IsStandIn() { return spInstalled.load(std::memory_order_acquire) == nullptr; }

    static T& StandIn()
    {
        static T sStandIn;
        return sStandIn;
    }

protected:
    Installed() = default;

private:
    static inline std::atomic<T*> spInstalled{nullptr};
};

// Installs an implementation for a scope and puts the previous one back.
template <class T>
class ScopedInstall {
public:
    explicit ScopedInstall(T* implementation) : mpPrevious(T::Install(implementation)) {}
    ~ScopedInstall() { T::Install(mpPrevious); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T* mpPrevious;
};
