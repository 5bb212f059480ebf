#pragma once

#include <cstdint>

#include "core/seams/Swappable.h"
#include "resource/Handle.h"

class Z6Effect;
class Z6EffectBinary;

// The effect manager: the one global object that hands out effect binary
// handles by type, features and quality level. Effect selection reaches the
// binaries only through it, so selection runs (and is tested) without any
// effect file. Device creation makes and installs the manager (Initialize);
// until then, and after ShutdownEffectManager, the bodies here answer: no
// binary, no valid effect. Main thread only.
class Z6EffectManagerImpl : public Swappable<Z6EffectManagerImpl> {
public:
    // Makes and installs the manager (Z6EffectManagerFXBImpl) unless one is
    // installed; false, with a "Render" line, when it cannot start.
    static bool Initialize();

    virtual bool Init() { return true; }

    // Sets `out` to the binary named by GetEffectBinaryName for the type, the
    // (already validated) features and the level, without loading it; reports
    // a binary that does not exist. A manager sets `out` in any case; without
    // one it stays empty.
    virtual void LoadEffect(Handle<Z6EffectBinary>& /*out*/, int /*effectType*/, uint32_t /*effectFeatures*/,
                            int /*qualityLevel*/)
    {
    }

    // Loads the binary of `binary` and tells whether its effect for `variance`
    // exists and is valid: the probe that picks the effect quality level.
    virtual bool IsEffectValid(const Handle<Z6EffectBinary>& /*binary*/, uint32_t /*variance*/) { return false; }

    // An effect made by the manager itself rather than from a file; none is.
    virtual Z6Effect* CreateEffectVariant(int /*effectType*/, int /*qualityLevel*/, uint32_t /*effectFeatures*/,
                                          uint32_t /*variance*/)
    {
        return nullptr;
    }

    // Once a frame.
    virtual void FrameUpdate() {}
};

// Device shutdown: unloads every effect binary and removes the manager.
void ShutdownEffectManager();
// The frame's call into the manager (nothing without one).
void EffectManagerFrameUpdate();
