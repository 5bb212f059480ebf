#pragma once

#include <cstdint>

#include "media/sound/SoundFileDecode.h"

// The readers behind DecodeSoundBytes, each over the file's whole bytes; a
// reader that succeeds leaves its own block in `out`.
bool DecodeVorbis(const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error);
bool DecodeWithFFmpeg(const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error);

// 16-bit samples gathered in the sound pool, growing by doubling.
class PcmBlock {
public:
    PcmBlock() = default;
    PcmBlock(const PcmBlock&) = delete;
    PcmBlock& operator=(const PcmBlock&) = delete;
    ~PcmBlock();

    // Room for `bytes` more; false when the pool has none or the sound would
    // be larger than the layer takes.
    bool Reserve(uint32_t bytes);
    // Where the next bytes go; Commit counts them.
    uint8_t* End() { return mpBlock + mSize; }
    void Commit(uint32_t bytes) { mSize += bytes; }
    uint32_t GetSize() const { return mSize; }
    // Hands the block to `out` as 16-bit PCM.
    void MoveTo(DecodedSound* out, int32_t channels, int32_t frequency);

private:
    uint8_t* mpBlock = nullptr;
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
};
