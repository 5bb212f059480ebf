#pragma once

#include <cstdint>

class MetaStream;

// What every animated value's Serialize receives while an animation loads:
// the stream, and the animation's key-data arena that compressed key forms
// take their arrays from (null and 0 where the format has no arena). The
// arena is one block the animation keeps; its values share it in the order
// they load.
struct AnimationValueSerializeContext {
    MetaStream* mpStream = nullptr;
    uint8_t* mpArena = nullptr;
    int32_t mArenaSize = 0;
    int32_t mArenaUsed = 0;

    // n bytes at the arena's current position, zeroed; the position moves on
    // by n rounded up to a multiple of 4, so every take is 4-byte aligned
    // from the arena's start. A take of 0 is the current position and moves
    // nothing. Null, with nothing taken, when the arena cannot hold n more
    // bytes (or there is none and n is not 0).
    uint8_t* ArenaAlloc(uint32_t n);
    // While writing: n bytes that the value will take with ArenaAlloc when
    // it is read back, counted in mArenaUsed the same way, so that the
    // animation can declare the arena its values need.
    void CountArena(uint32_t n) { mArenaUsed += int32_t((int64_t(n) + 3) & ~int64_t(3)); }

    // The console line and stream failure of a value that cannot be read
    // here: its class name and why.
    void Refuse(const char* className, const char* reason);
};
