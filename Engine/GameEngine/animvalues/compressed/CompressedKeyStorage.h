#pragma once

#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

// Where a compressed key list keeps its values. Plain values lie in the
// animation's key-data arena as they are; every other value type (texts,
// handles, vertex data, phoneme keys) is constructed on the tracked heap,
// owned by the list and destroyed with it.
template <class T>
struct CompressedKeyStorage {
    static constexpr bool kInArena = false;
};

#define VELMORA_COMPRESSED_KEYS_IN_ARENA(TYPE) \
    template <> \
    struct CompressedKeyStorage<TYPE> { \
        static constexpr bool kInArena = true; \
    }

VELMORA_COMPRESSED_KEYS_IN_ARENA(float);
VELMORA_COMPRESSED_KEYS_IN_ARENA(int);
VELMORA_COMPRESSED_KEYS_IN_ARENA(bool);
VELMORA_COMPRESSED_KEYS_IN_ARENA(Vector3);
VELMORA_COMPRESSED_KEYS_IN_ARENA(Quaternion);
VELMORA_COMPRESSED_KEYS_IN_ARENA(Transform);
VELMORA_COMPRESSED_KEYS_IN_ARENA(Color);
VELMORA_COMPRESSED_KEYS_IN_ARENA(Polar);

#undef VELMORA_COMPRESSED_KEYS_IN_ARENA
