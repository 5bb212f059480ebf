#include "media/movie/MovieScratch.h"

#include "core/console/PlatformDebugOutput.h"
#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"

char* MovieScratch::spBase = nullptr;
uint32_t MovieScratch::sSize = 0;
uint32_t MovieScratch::sBytesUsed = 0;
int MovieScratch::sLiveCount = 0;
int MovieScratch::sUseCount = 0;
uint32_t MovieScratch::sMark = 0;
uint32_t MovieScratch::sEndMark = 0;
bool MovieScratch::sbReclaimPending = false;

MovieScratch& MovieScratch::Get()
{
    static MovieScratch sScratch;
    return sScratch;
}

void MovieScratch::ReclaimBlock()
{
    if (!sbReclaimPending)
        return;
    const uint32_t mark = TempHeap::GetMark();
    // Still under what others took since: it waits until they let go.
    if (mark > sEndMark)
        return;
    if (mark > sMark)
        TempHeap::SetMark(sMark);
    sbReclaimPending = false;
}

void MovieScratch::Acquire()
{
    // Counted with or without a buffer, so that a release never takes the
    // block from under another use.
    if (sUseCount++ > 0)
        return;
    ReclaimBlock();
    if (sbReclaimPending || TempHeap::IsLocked() || TempHeap::GetMark() != 0 || TempHeap::GetFreeSize() <= kReserve)
        return;
    sMark = TempHeap::GetMark();
    const uint32_t size = TempHeap::GetFreeSize() - kReserve;
    spBase = static_cast<char*>(TempHeap::Alloc(size));
    if (!spBase)
        return;
    sEndMark = TempHeap::GetMark();
    sSize = size;
    sBytesUsed = 0;
    sLiveCount = 0;
}

void MovieScratch::Release()
{
    if (sUseCount <= 0)
        return;
    if (--sUseCount > 0)
        return;
    if (spBase) {
        // Back to the mark taken at the acquire, but never below what others
        // took from the scratch heap after it: then the block waits for them.
        sbReclaimPending = true;
        ReclaimBlock();
    }
    spBase = nullptr;
    sSize = 0;
    sBytesUsed = 0;
    sLiveCount = 0;
}

void* MovieScratch::Alloc(size_t size)
{
    const size_t rounded = (size + kGranularity - 1) / kGranularity * kGranularity;
    if (spBase && rounded <= size_t(sSize - sBytesUsed)) {
        void* block = spBase + sBytesUsed;
        sBytesUsed += uint32_t(rounded);
        ++sLiveCount;
        PlatformDebugPrintf("Bink Alloc %d from TempBuffer\n", int(rounded));
        return block;
    }
    PlatformDebugPrintf("Bink Alloc %d from Heap\n", int(rounded));
    return Heap::Alloc(rounded);
}

void MovieScratch::Free(void* block)
{
    if (!block)
        return;
    char* p = static_cast<char*>(block);
    if (!spBase || p < spBase || p >= spBase + sSize) {
        PlatformDebugOutput("Bink Free to Heap\n");
        Heap::Free(block);
        return;
    }
    PlatformDebugOutput("Bink Free to TempBuffer\n");
    if (--sLiveCount == 0) {
        PlatformDebugOutput("  TempBuffer is empty\n");
        sBytesUsed = 0;
    }
}
