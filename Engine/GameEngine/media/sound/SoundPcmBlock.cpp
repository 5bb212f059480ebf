/*
 * Grows one pool block for decoders that do not know their output size, then gives it to a
 * DecodedSound.
 */
#include <algorithm>

#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecoders.h"

PcmBlock::~PcmBlock()
{
    FmodAudio::PoolFree(mpBlock);
}

bool PcmBlock::Reserve(uint32_t bytes)
{
    constexpr uint32_t kMaxBytes = 256u << 20;
    // Subtracting from the limit avoids the overflow that mSize + bytes could have.
    if (bytes > kMaxBytes - mSize)
        return false;
    if (mSize + bytes <= mCapacity)
        return true;
    // With 4608 of 4608 bytes used, 1000 more doubles the capacity to 9216.
    const uint32_t capacity = std::min(kMaxBytes, std::max(mSize + bytes, mCapacity * 2));
    void* grown = FmodAudio::PoolRealloc(mpBlock, capacity);
    if (!grown)
        return false;
    mpBlock = static_cast<uint8_t*>(grown);
    mCapacity = capacity;
    return true;
}

void PcmBlock::MoveTo(DecodedSound* out, int32_t channels, int32_t frequency)
{
    out->mpBlock = mpBlock;
    out->mpSamples = mpBlock;
    // Cuts an incomplete last frame: 10 bytes of stereo become 8.
    out->mBytes = mSize - mSize % uint32_t(channels * 2);
    out->mChannels = channels;
    out->mFrequency = frequency;
    out->mFormat = eAudioFormatPcm16;
    // Ownership has moved, so the destructor must not free the block.
    mpBlock = nullptr;
    mSize = mCapacity = 0;
}
