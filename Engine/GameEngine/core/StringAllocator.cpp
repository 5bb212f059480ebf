#include "core/StringAllocator.h"

#include <cstdlib>
#include <new>

namespace {

// Not destroyed at exit: Strings with static storage may still free buffers
// while other translation units tear down.
std::mutex& Lock()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* lock = new (storage) std::mutex;
    return *lock;
}

char* gRegion = nullptr;
int64_t gBytesInUse = 0;
int64_t gPeakBytes = 0;

void* HeapAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void HeapFree(void* p) { std::free(p); }

} // namespace

char* StringAllocator::allocate(size_t n)
{
    void* p = Alloc(n);
    if (!p)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

std::mutex& StringAllocator::GetLock() { return Lock(); }

void* StringAllocator::Alloc(size_t bytes)
{
    std::lock_guard<std::mutex> guard(Lock());
    return HeapAlloc(bytes);
}

void StringAllocator::Free(void* block, size_t)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> guard(Lock());
    HeapFree(block);
}

void StringAllocator::ReleaseRegion()
{
    std::lock_guard<std::mutex> guard(Lock());
    gRegion = nullptr;
    gBytesInUse = 0;
    gPeakBytes = 0;
}

int64_t StringAllocator::GetBytesInUse()
{
    std::lock_guard<std::mutex> guard(Lock());
    return gBytesInUse;
}

int64_t StringAllocator::GetPeakBytesInUse()
{
    std::lock_guard<std::mutex> guard(Lock());
    return gPeakBytes;
}

bool StringAllocator::RegionContains(const void* block)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto p = static_cast<const char*>(block);
    return gRegion && p >= gRegion && p < gRegion + kRegionSize;
}
