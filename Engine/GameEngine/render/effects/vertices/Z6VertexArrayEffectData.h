#pragma once

#include <cstdint>

#include "core/text/Symbol.h"

// What one kind of effect keeps for one vertex array: filed in the array
// under a 32-bit key (the stream flags it was made for) and told apart from
// the records other effect kinds filed under that key by the kind's tag. The
// array owns and deletes its records; the effect kind makes them.
class Z6VertexArrayEffectData {
public:
    Z6VertexArrayEffectData(uint32_t key, const Symbol& kindTag) : mKey(key), mKindTag(kindTag) {}
    Z6VertexArrayEffectData(const Z6VertexArrayEffectData&) = delete;
    Z6VertexArrayEffectData& operator=(const Z6VertexArrayEffectData&) = delete;
    virtual ~Z6VertexArrayEffectData() = default;

    uint32_t GetKey() const { return mKey; }
    const Symbol& GetKindTag() const { return mKindTag; }

private:
    uint32_t mKey;
    Symbol mKindTag;
};
