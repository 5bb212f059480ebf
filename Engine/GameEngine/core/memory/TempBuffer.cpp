/*
 * Picks the source of a scoped buffer at construction and remembers it in mbScratch, so the
 * destructor either rewinds the scratch heap or frees the heap block.
 */
#include "core/memory/TempBuffer.h"

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"

TempBuffer::TempBuffer(size_t size)
{
    const bool mainThread = Thread::IsMainThread();
    if (size > kMaxSize) {
        if (mainThread)
            ConsolePrintf(3, nullptr, "Temp buffer refused a request of %zu bytes.\n", size);
        return;
    }
    mSize = size;
    if (mainThread) {
        // Taken before the allocation, so restoring it also gives back any bytes added by
        // rounding.
        const uint32_t mark = TempHeap::GetMark();
        if (void* p = TempHeap::Alloc(size)) {
            mpBuffer = p;
            mMark = mark;
            mbScratch = true;
            return;
        }
        ConsolePrintf(3, nullptr, "Temp buffer failed to allocate %zu bytes, allocating from heap.\n", size);
    }
    // Reached by other threads directly, and by the main thread once scratch fails.
    mpBuffer = Heap::Alloc(size);
}

TempBuffer::~TempBuffer()
{
    if (mbScratch)
        TempHeap::SetMark(mMark);
    else
        Heap::Free(mpBuffer);
}
