#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/video/MovieDecoder.h"

// The movies' scratch buffer: one block of the main thread's scratch heap,
// shared by every open movie, handed out bump-wise in 32-byte steps and
// reclaimed all at once when its last block goes back. A request that does
// not fit comes from the tracked heap. The decoder asks it only for its own
// staging (FFmpeg allocates its frames itself). Main thread only.
class MovieScratch : public MovieMemory {
public:
    static constexpr uint32_t kReserve = 65536;
    static constexpr size_t kGranularity = 32;

    // Before each open; every call counts as a use, with or without a
    // buffer. A use beside others joins them; the first use takes all the
    // scratch heap's free space but kReserve, when the heap is not locked,
    // holds nothing and has more than kReserve free; otherwise no buffer
    // exists and everything comes from the heap until the uses end.
    static void Acquire();
    // On close: the last use gives the block back by putting the scratch
    // heap's mark where it was at the acquire, never below what others took
    // after it; the block then goes once the mark is back at its end (seen
    // at the next acquire or release).
    static void Release();

    static int GetUseCount() { return sUseCount; }
    static uint32_t GetSize() { return sSize; }
    static uint32_t GetBytesUsed() { return sBytesUsed; }
    static int GetLiveCount() { return sLiveCount; }
    static MovieScratch& Get();

    void* Alloc(size_t size) override;
    void Free(void* block) override;

private:
    static char* spBase;
    static uint32_t sSize;
    static uint32_t sBytesUsed;
    static int sLiveCount;
    static int sUseCount;
    static uint32_t sMark;
    // The mark just past the block, and whether the block waits to go back.
    static uint32_t sEndMark;
    static bool sbReclaimPending;

    static void ReclaimBlock();
};
