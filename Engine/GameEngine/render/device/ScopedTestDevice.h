#pragma once

#include <memory>

#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceState.h"

class GfxDevice;
class GfxSystem;

// The render device for one test, fuzz target or benchmark: the state starts
// as a process starts it, the caller lends its device or graphics system and
// prepares what it needs through State(), and at the end the state is fresh
// again, so no test sees another's leftovers. What the device made (the
// system's reference, static textures, target slots) is released by
// RenderDevice::Shutdown, which the scope leaves to its owner; the scope
// only keeps it reachable. A scope opened inside another (a helper of a
// fixture that has one) starts from the outer one's state and puts it back.
// Main thread only.
class ScopedTestDevice {
public:
    ScopedTestDevice();
    explicit ScopedTestDevice(GfxDevice* device) : ScopedTestDevice() { Lend(device); }
    ~ScopedTestDevice() { End(); }
    ScopedTestDevice(const ScopedTestDevice&) = delete;
    ScopedTestDevice& operator=(const ScopedTestDevice&) = delete;

    // Draws on `device` without taking a reference; null takes it back.
    void Lend(GfxDevice* device);
    // Creation makes its device on `system`, which gets a reference of its
    // own (creation may release it).
    void UseSystem(GfxSystem& system);
    // `system` answers for the device without a reference (a test that made
    // its device itself); null takes it back.
    void LendSystem(GfxSystem* system);

    // The state, for what a test prepares by hand (a size, a quality).
    RenderDeviceState& State() { return RenderDevice::sState; }

    // The state as a process starts it again, keeping what the device made
    // and what was lent.
    void Restart();

    // Takes a lent device back and resets the state (or puts the outer
    // scope's back); the destructor does it too.
    void End();

private:
    static inline int sOpen = 0;
    bool mbOpen = true;
    bool mbLent = false;
    bool mbSystemLent = false;
    // The outer scope's state, for a nested scope.
    std::unique_ptr<RenderDeviceState> mpOuter;
};
