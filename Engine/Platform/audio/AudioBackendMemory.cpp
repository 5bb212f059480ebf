// AudioBackend: the reverb, the host's events and the pool's blocks.
#include "Platform/audio/AudioBackend.h"

#include <cmath>
#include <cstring>

namespace {

// Each block starts with its size, for the statistics.
constexpr size_t kBlockHeader = 16;

} // namespace

AudioResult AudioBackend::SetReverbProperties(const AudioReverbEfx& reverb)
{
    if (!mbInitialized)
        return eAudioErrUninitialized;
    // Set every frame; the effect is rebuilt only when it changes.
    if (reverb == mReverb)
        return eAudioOk;
    mReverb = reverb;
    DeviceSetReverb(reverb);
    return eAudioOk;
}

// Turns hundredths of a decibel into a linear gain: -2000 gives 0.1. Values above 0 count as 0, a
// gain of 1, and -10000 or less is silence.
float AudioBackend::RoomGain(int millibels)
{
    if (millibels <= -10000)
        return 0.0f;
    return std::pow(10.0f, float(millibels < 0 ? millibels : 0) / 2000.0f);
}

void AudioBackend::ReportSystemEvent(AudioSystemEvent event)
{
    mpHost->OnSystemEvent(event);
}

// Returns the address just past the header, so such a block must go back through Free, not
// straight to the host. The statistics count the header too: 100 bytes add 116.
void* AudioBackend::Alloc(size_t size)
{
    auto* block = static_cast<uint8_t*>(mpHost->Alloc(size + kBlockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof(size));
    // The lock covers the counters only; the host's allocator is called outside it.
    std::lock_guard<std::mutex> lock(mStatsLock);
    mMemoryCurrent += int(size + kBlockHeader);
    if (mMemoryCurrent > mMemoryMaximum)
        mMemoryMaximum = mMemoryCurrent;
    return block + kBlockHeader;
}

void AudioBackend::Free(void* block)
{
    if (!block)
        return;
    // Steps back to the address the host gave out and reads the size before the block is returned.
    uint8_t* start = static_cast<uint8_t*>(block) - kBlockHeader;
    size_t size = 0;
    std::memcpy(&size, start, sizeof(size));
    {
        std::lock_guard<std::mutex> lock(mStatsLock);
        mMemoryCurrent -= int(size + kBlockHeader);
    }
    mpHost->Free(start);
}

void AudioBackend::GetMemoryStats(int* current, int* maximum) const
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    if (current)
        *current = mMemoryCurrent;
    if (maximum)
        *maximum = mMemoryMaximum;
}
