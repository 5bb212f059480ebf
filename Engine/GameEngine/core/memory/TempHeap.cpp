/*
 * Serves scratch memory from two blocks, large and small, each a stack with a used count as its
 * top. Calls act on the current context, whose blocks come from the tracked heap on first need.
 * Callers read a mark, allocate, then set the mark back, which releases everything allocated
 * since. Locking exposes the rest of the large block without claiming it.
 */
#include "core/memory/TempHeap.h"

#include "core/memory/Heap.h"

namespace {

// Constant-initialized, so scratch memory works during static initialization.
constinit TempHeap::Context sMainContext;
// Never null: SetCurrentContext puts the main context in place of a null.
constinit TempHeap::Context* spCurrent = &sMainContext;

char* LargeBlock(TempHeap::Context& context)
{
    // A failed heap request leaves the pointer null, so the next call tries again.
    if (!context.mpLarge)
        context.mpLarge = static_cast<char*>(Heap::Alloc(TempHeap::kLargeSize));
    return context.mpLarge;
}

char* SmallBlock(TempHeap::Context& context)
{
    if (!context.mpSmall)
        context.mpSmall = static_cast<char*>(Heap::Alloc(TempHeap::kSmallSize));
    return context.mpSmall;
}

} // namespace

TempHeap::Context::~Context()
{
    Heap::Free(mpLarge);
    Heap::Free(mpSmall);
    mpLarge = nullptr;
    mpSmall = nullptr;
    mLargeUsed = 0;
    mSmallUsed = 0;
    mbLocked = false;
}

void* TempHeap::Alloc(size_t size)
{
    Context& context = *spCurrent;
    if (context.mbLocked)
        return nullptr;
    char* block = LargeBlock(context);
    if (!block)
        return nullptr;
    // Compare before rounding or adding, so no size can wrap the check.
    const uint32_t room = kLargeSize - context.mLargeUsed;
    if (size > room)
        return nullptr;
    // Rounds up to a multiple of 4, so 5 becomes 8. The narrowing cast loses nothing, as size is
    // already known to fit the room.
    const uint32_t rounded = (static_cast<uint32_t>(size) + 3u) & ~3u;
    // Rounding can outgrow the room after a mark that is no multiple of 4: with 6 bytes left, a
    // request of 6 becomes 8 and is refused.
    if (rounded > room)
        return nullptr;
    void* p = block + context.mLargeUsed;
    context.mLargeUsed += rounded;
    return p;
}

uint32_t TempHeap::GetMark()
{
    return spCurrent->mLargeUsed;
}

void TempHeap::SetMark(uint32_t mark)
{
    // The clamp keeps the used count within the block, so the subtractions that compute free room
    // cannot wrap.
    spCurrent->mLargeUsed = mark < kLargeSize ? mark : kLargeSize;
}

void* TempHeap::AllocSmall(size_t size)
{
    Context& context = *spCurrent;
    char* block = SmallBlock(context);
    if (!block || size > kSmallSize - context.mSmallUsed)
        return nullptr;
    void* p = block + context.mSmallUsed;
    context.mSmallUsed += static_cast<uint32_t>(size);
    return p;
}

uint32_t TempHeap::GetSmallMark()
{
    return spCurrent->mSmallUsed;
}

void TempHeap::SetSmallMark(uint32_t mark)
{
    spCurrent->mSmallUsed = mark < kSmallSize ? mark : kSmallSize;
}

void* TempHeap::LockRemaining()
{
    Context& context = *spCurrent;
    char* block = LargeBlock(context);
    if (!block)
        return nullptr;
    // The used count stays put; Alloc returns null until Unlock, while AllocSmall carries on.
    context.mbLocked = true;
    return block + context.mLargeUsed;
}

bool TempHeap::IsLocked()
{
    return spCurrent->mbLocked;
}

void TempHeap::Unlock()
{
    spCurrent->mbLocked = false;
}

uint32_t TempHeap::GetFreeSize()
{
    return kLargeSize - spCurrent->mLargeUsed;
}

void* TempHeap::GetTop()
{
    char* block = LargeBlock(*spCurrent);
    return block ? block + spCurrent->mLargeUsed : nullptr;
}

bool TempHeap::HasBlock()
{
    return spCurrent->mpLarge != nullptr;
}

TempHeap::Context& TempHeap::GetMainContext()
{
    return sMainContext;
}

TempHeap::Context* TempHeap::GetCurrentContext()
{
    return spCurrent;
}

TempHeap::Context* TempHeap::SetCurrentContext(Context* context)
{
    Context* previous = spCurrent;
    spCurrent = context ? context : &sMainContext;
    // Handed back so that the caller can reinstate it later.
    return previous;
}
