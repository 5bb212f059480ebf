#pragma once

#include <cstdint>

class MetaStream;

// What every animated value's Serialize receives while an animation loads:
// the stream, and the animation's key-data arena that compressed key forms
// take their arrays from (null and 0 where the format has no arena).
struct AnimationValueSerializeContext {
    MetaStream* mpStream = nullptr;
    uint8_t* mpArena = nullptr;
    int32_t mArenaSize = 0;
    int32_t mArenaUsed = 0;
};
