#pragma once

#include "render/effects/binaries/Z6EffectManagerImpl.h"

// The manager of compiled effect files: a binary is the file named by type,
// features and quality level, loaded through the resource cache.
class Z6EffectManagerFXBImpl : public Z6EffectManagerImpl {
public:
    void LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t effectFeatures, int qualityLevel) override;
    bool IsEffectValid(const Handle<Z6EffectBinary>& binary, uint32_t variance) override;
};
