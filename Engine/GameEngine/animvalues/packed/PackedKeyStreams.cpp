/*
 * Moves one length-prefixed block of packed bits between a meta stream and the arena. Read and
 * Write must agree on the prefix and are called once per bit stream, in the same order on both
 * sides.
 */
#include "animvalues/packed/PackedKeyStreams.h"

#include "core/text/String.h"

namespace PackedKeyStreams {

bool Read(AnimationValueSerializeContext& context, const char* className, uint8_t*& data, uint32_t& bytes)
{
    MetaStream& stream = *context.mpStream;
    data = nullptr;
    bytes = 0;
    uint8_t small = 0;
    if (stream.ReadData(&small, 1) != 1)
        return false;
    bytes = small;
    if (small == 255) {
        uint16_t large = 0;
        if (stream.ReadData(&large, 2) != 2)
            return false;
        bytes = large;
    }
    // An empty stream succeeds before the arena check, so it also loads where there is no arena;
    // data stays null.
    if (bytes == 0)
        return true;
    // Checked before allocating, so that an impossible count takes no arena space.
    if (int64_t(bytes) > stream.GetBytesRemaining()) {
        context.Refuse(className, String::Format("a stream of %u bytes does not fit in the %lld bytes left", bytes,
                                                 static_cast<long long>(stream.GetBytesRemaining()))
                                      .c_str());
        return false;
    }
    if (!context.mpArena) {
        context.Refuse(className,
                       "packed keys need the animation's key-data arena, which this animation format does not have");
        return false;
    }
    data = context.ArenaAlloc(bytes);
    if (!data) {
        context.Refuse(className, String::Format("%u bytes of key data do not fit in the arena (%d of %d bytes used)",
                                                 bytes, context.mArenaUsed, context.mArenaSize)
                                      .c_str());
        return false;
    }
    // On a short read data and bytes are already set, so a caller must go by the result and not by
    // the pointer.
    return stream.ReadData(data, int(bytes)) == int(bytes);
}

bool Write(AnimationValueSerializeContext& context, const BitBuffer& bits)
{
    MetaStream& stream = *context.mpStream;
    const uint32_t bytes = bits.GetSize() / 8;
    if (bytes > UINT16_MAX)
        return false;
    // 255 itself says that the u16 count follows.
    const uint8_t small = bytes < 255 ? uint8_t(bytes) : uint8_t(255);
    // A count of 254 is written as one byte, 255 as 255 then 255, and 300 as 255 then 300.
    stream.WriteData(&small, 1);
    if (small == 255) {
        const uint16_t large = uint16_t(bytes);
        stream.WriteData(&large, 2);
    }
    if (bytes > 0) {
        stream.WriteData(bits.GetData(), int(bytes));
        context.CountArena(bytes);
    }
    return true;
}

} // namespace PackedKeyStreams
