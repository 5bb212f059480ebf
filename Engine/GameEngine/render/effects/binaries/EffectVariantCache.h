#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/Map.h"

class Z6Effect;

// The effects a loaded binary has made, by variance key. The binary owns the
// effects; this only finds them. A request is answered by its own key, else by
// the key validation turns it into, and only then is an effect made; it is kept
// under both keys, so raw requests that validate alike share one effect.
class EffectVariantCache {
public:
    // The effect for `variance` in a binary of that type, features and quality
    // level. On a miss `create(validated)` makes the effect of the binary's
    // first variant with the validated key (and takes it into the binary's
    // list), or gives null: then nothing is kept and the next request asks again.
    template <class Create>
    Z6Effect* GetEffect(uint32_t variance, int effectType, uint32_t effectFeatures, int qualityLevel, Create&& create)
    {
        uint32_t validated = variance;
        if (Z6Effect* effect = Find(variance, effectType, effectFeatures, qualityLevel, validated))
            return effect;
        Z6Effect* effect = create(validated);
        if (effect)
            Insert(variance, validated, effect);
        return effect;
    }

    // Emptied when the binary's effects are destroyed (device loss, unload).
    void Clear() { mEffects.clear(); }
    size_t GetSize() const { return mEffects.size(); }

private:
    // The effect under the requested key, else under the validated one (then
    // also kept under the request); null when neither. `validated` receives
    // the validated key.
    Z6Effect* Find(uint32_t variance, int effectType, uint32_t effectFeatures, int qualityLevel, uint32_t& validated);
    void Insert(uint32_t requested, uint32_t validated, Z6Effect* effect);

    Map<uint32_t, Z6Effect*> mEffects;
};
