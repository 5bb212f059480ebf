#pragma once

#include <cstdint>

#include "resource/Handle.h"
#include "shell/seams/Seam.h"

class Z6EffectBinary;

// The effect manager: the one global object that hands out effect binary
// handles by type, features and quality level. Effect selection reaches the
// binaries only through it, so selection runs (and is tested) without any
// effect file. The bodies here are the stand-in until a manager is installed:
// no binary, no valid effect. Main thread only.
class Z6EffectManagerImpl : public Seam<Z6EffectManagerImpl> {
public:
    // Sets `out` to the binary named by GetEffectBinaryName for the type, the
    // (already validated) features and the level, without loading it; reports
    // a binary that does not exist. A manager sets `out` in any case; the
    // stand-in leaves it empty.
    virtual void LoadEffect(Handle<Z6EffectBinary>& /*out*/, int /*effectType*/, uint32_t /*effectFeatures*/,
                            int /*qualityLevel*/)
    {
    }

    // Loads the binary of `binary` and tells whether its effect for `variance`
    // exists and is valid: the probe that picks the effect quality level.
    virtual bool IsEffectValid(const Handle<Z6EffectBinary>& /*binary*/, uint32_t /*variance*/) { return false; }
};
