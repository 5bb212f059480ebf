#include "core/memory/StringAllocator.h"

#include <mutex>
#include <new>

#include "core/memory/Heap.h"
#include "core/memory/Tlsf.h"

namespace {

// Constant-initialized and trivially destroyed, so Strings with static
// storage in any translation unit may allocate and free at any time.
constinit SpinMutex gLock;
SpinMutex& Lock()
{
    return gLock;
}
using Guard = std::lock_guard<SpinMutex>;

char* gRegion = nullptr;
tlsf_t gControl = nullptr;
int64_t gBytesInUse = 0;
int64_t gPeakBytes = 0;

bool InRegion(const void* block)
{
    auto p = static_cast<const char*>(block);
    return gRegion && p >= gRegion && p < gRegion + StringAllocator::kRegionSize;
}

// Called with the lock held. When the heap cannot give the region, strings
// simply keep coming from the heap and the next allocation tries again.
void CreateRegion()
{
    void* mem = Heap::Alloc(StringAllocator::kRegionSize);
    if (!mem)
        return;
    gControl = tlsf_create(mem, StringAllocator::kRegionSize);
    if (!gControl) {
        Heap::Free(mem);
        return;
    }
    gRegion = static_cast<char*>(mem);
}

// Made before main instead of by the first long string, so that the 2 MiB
// never shows up inside a heap count taken around ordinary string work.
const struct RegionInit {
    RegionInit()
    {
        Guard guard(Lock());
        if (!gRegion)
            CreateRegion();
    }
} sRegionInit;

} // namespace

char* StringAllocator::allocate(size_t n)
{
    void* p = Alloc(n);
    if (!p)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

SpinMutex& StringAllocator::GetLock()
{
    return Lock();
}

void* StringAllocator::Alloc(size_t bytes)
{
    Guard guard(Lock());
    if (!gRegion)
        CreateRegion();
    if (gControl) {
        if (void* p = tlsf_malloc(gControl, bytes)) {
            gBytesInUse += static_cast<int64_t>(tlsf_block_size(p));
            if (gBytesInUse >= gPeakBytes)
                gPeakBytes = gBytesInUse;
            return p;
        }
    }
    return Heap::Alloc(bytes);
}

void StringAllocator::Free(void* block, size_t)
{
    if (!block)
        return;
    Guard guard(Lock());
    if (InRegion(block)) {
        gBytesInUse -= static_cast<int64_t>(tlsf_block_size(block));
        tlsf_free(gControl, block);
    } else {
        Heap::Free(block);
    }
}

void StringAllocator::ReleaseRegion()
{
    Guard guard(Lock());
    // Live strings still point into the region: giving it back would leave
    // them dangling, so it stays until they are gone.
    if (!gRegion || gBytesInUse != 0)
        return;
    tlsf_destroy(gControl);
    Heap::Free(gRegion);
    gRegion = nullptr;
    gControl = nullptr;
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
    return InRegion(block);
}
