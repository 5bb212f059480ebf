/*
 * Finds the sample data in a RIFF wave image by walking its chunks, and copies no samples. The
 * format chunk must come before the data chunk; the walk ends at the first data chunk, and the
 * caller's AudioWave is written only then.
 */
#include "Platform/audio/AudioWave.h"

#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

AudioResult AudioWave::Parse(const uint8_t* bytes, uint32_t size, AudioWave* wave)
{
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return eAudioErrFormat;
    AudioWave found;
    bool haveFormat = false;
    uint32_t at = 12;
    // The offset never passes size, so the unsigned subtraction cannot wrap; 8 bytes are a chunk's
    // id and length.
    while (size - at >= 8) {
        const uint8_t* chunk = bytes + at;
        const uint32_t length = Read32(chunk + 4);
        const uint32_t body = at + 8;
        const uint32_t left = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > left)
                return eAudioErrFormat;
            const uint16_t tag = Read16(chunk + 8);
            const uint16_t channels = Read16(chunk + 10);
            const uint32_t frequency = Read32(chunk + 12);
            const uint16_t bits = Read16(chunk + 22);
            if (tag != 1 || channels < 1 || channels > 2 || frequency < 1000 || frequency > 192000 ||
                (bits != 8 && bits != 16))
                return eAudioErrFormat;
            found.mChannels = channels;
            found.mFrequency = int32_t(frequency);
            found.mFormat = bits == 8 ? eAudioFormatPcm8 : eAudioFormatPcm16;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return eAudioErrFormat;
            const uint32_t frameBytes = uint32_t(found.mChannels) * (found.mFormat == eAudioFormatPcm8 ? 1 : 2);
            const uint32_t data = length < left ? length : left;
            found.mDataOffset = body;
            // Cuts to whole frames: 1003 bytes of 16-bit stereo, 4 bytes a frame, become 1000.
            found.mDataBytes = data - data % frameBytes;
            *wave = found;
            return eAudioOk;
        }
        // Chunks are padded to an even length.
        const uint64_t next = uint64_t(body) + length + (length & 1);
        // Summed in 64 bits, a length near the 32-bit limit ends the walk here instead of wrapping
        // back to an earlier offset.
        if (next > size)
            break;
        at = uint32_t(next);
    }
    return eAudioErrFormat;
}
