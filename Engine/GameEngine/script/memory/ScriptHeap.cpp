#include "script/memory/ScriptHeap.h"

#include "core/memory/Heap.h"

namespace {

// The TLSF region aligns payloads to 4 bytes only. A payload starts 8 bytes
// after its block header and the next header follows the payload plus one
// 4-byte word, so when every payload is 4 more than a multiple of 8 (and the
// first one is 8-aligned) every payload stays 8-aligned: splits, merges and
// the region's first free block all keep that form.
size_t TlsfRequest(size_t size)
{
    return ((size + ScriptHeap::kAlignment - 1) & ~(ScriptHeap::kAlignment - 1)) + 4;
}

} // namespace

bool ScriptHeap::Initialize()
{
    if (mpRegion)
        return IsInitialized();
    mpRegion = Heap::Alloc(kRegionBytes);
    if (!mpRegion)
        return false;
    mTlsf.Initialize(mpRegion, static_cast<char*>(mpRegion) + kRegionBytes);
    return IsInitialized();
}

void* ScriptHeap::Realloc(void* block, size_t size)
{
    if (size == 0 || size > kRegionBytes)
        return nullptr;
    return mTlsf.Realloc(block, TlsfRequest(size));
}

void ScriptHeap::Free(void* block)
{
    mTlsf.Free(block);
}
