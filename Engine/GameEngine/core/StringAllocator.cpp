/*
 * Serves string memory from Heap, with a single spin lock held around each heap call and each read
 * of the shared state. The lock is also handed out by GetLock. It is not recursive, so a thread
 * already holding it must not call the allocating, freeing or query methods, or it would wait for
 * itself forever.
 */
#include "core/StringAllocator.h"

#include <mutex>
#include <new>

#include "core/Heap.h"

namespace {

// Constant-initialized and trivially destroyed, so Strings with static
// storage in any translation unit may allocate and free at any time.
constinit SpinMutex gLock;
SpinMutex& Lock() { return gLock; }
using Guard = std::lock_guard<SpinMutex>;

char* gRegion = nullptr;
int64_t gBytesInUse = 0;
int64_t gPeakBytes = 0;

void* HeapAlloc(size_t bytes) { return Heap::Alloc(bytes); }
void HeapFree(void* p) { Heap::Free(p); }

} // namespace

// Turns the null that Alloc may return into std::bad_alloc, so callers of this form never see
// null.
char* StringAllocator::allocate(size_t n)
{
    void* p = Alloc(n);
    if (!p)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

SpinMutex& StringAllocator::GetLock() { return Lock(); }

void* StringAllocator::Alloc(size_t bytes)
{
    Guard guard(Lock());
    return HeapAlloc(bytes);
}

void StringAllocator::Free(void* block, size_t)
{
    // Null is dismissed before the lock is taken.
    if (!block)
        return;
    Guard guard(Lock());
    HeapFree(block);
}

void StringAllocator::ReleaseRegion()
{
    Guard guard(Lock());
    gRegion = nullptr;
    gBytesInUse = 0;
    gPeakBytes = 0;
}

int64_t StringAllocator::GetBytesInUse()
{
    Guard guard(Lock());
    return gBytesInUse;
}

int64_t StringAllocator::GetPeakBytesInUse()
{
    Guard guard(Lock());
    return gPeakBytes;
}

bool StringAllocator::RegionContains(const void* block)
{
    Guard guard(Lock());
    auto p = static_cast<const char*>(block);
    return gRegion && p >= gRegion && p < gRegion + kRegionSize;
}
