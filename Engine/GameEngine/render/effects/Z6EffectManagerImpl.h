#pragma once

#include <cstdint>

#include "resource/Handle.h"

class Z6EffectBinary;

// The effect manager: the one global object that hands out effect binary
// handles by type, features and quality level. Effect selection reaches the
// binaries only through it, so selection runs (and is tested) without any
// effect file. Main thread only.
class Z6EffectManagerImpl {
public:
    Z6EffectManagerImpl() = default;
    Z6EffectManagerImpl(const Z6EffectManagerImpl&) = delete;
    Z6EffectManagerImpl& operator=(const Z6EffectManagerImpl&) = delete;
    virtual ~Z6EffectManagerImpl() = default;

    // Sets `out` to the binary named by GetEffectBinaryName for the type, the
    // (already validated) features and the level, without loading it; reports
    // a binary that does not exist. `out` is set in any case.
    virtual void LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t effectFeatures, int qualityLevel) = 0;

    // Loads the binary of `binary` and tells whether its effect for `variance`
    // exists and is valid: the probe that picks the effect quality level.
    virtual bool IsEffectValid(const Handle<Z6EffectBinary>& binary, uint32_t variance) = 0;

    // The manager while one exists (from the device's creation to its
    // release), else null: no binary can be had then.
    static Z6EffectManagerImpl* Get() { return spManager; }
    // Makes `manager` the global one (null: none) and returns the one it
    // replaces. The caller keeps ownership.
    static Z6EffectManagerImpl* Install(Z6EffectManagerImpl* manager)
    {
        Z6EffectManagerImpl* previous = spManager;
        spManager = manager;
        return previous;
    }

private:
    static inline Z6EffectManagerImpl* spManager = nullptr;
};
