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
    if (bytes == 0)
        return true;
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
    return stream.ReadData(data, int(bytes)) == int(bytes);
}

void WriteEmpty(MetaStream& stream)
{
    const uint8_t none[2] = {0, 0};
    stream.WriteData(none, 2);
}

} // namespace PackedKeyStreams
