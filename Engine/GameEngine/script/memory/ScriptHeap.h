#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory/TlsfHeap.h"

// The script heap: one 5 MiB region of the main heap, managed by TLSF, that
// holds the main Lua state's small blocks. Made once and kept until the
// process ends, across every rebuild of the state. Every block it hands out
// is 8-byte aligned, as Lua's objects need. Main thread only.
class ScriptHeap {
public:
    static constexpr uint32_t kRegionBytes = 0x500000;
    static constexpr size_t kAlignment = 8;

    // Creates the region on the first call; false when the main heap cannot
    // supply it (every Realloc then gives null).
    bool Initialize();
    bool IsInitialized() const { return mTlsf.IsInitialized(); }

    bool Contains(const void* block) const { return mTlsf.Contains(block); }
    // A null block allocates. Null when the region cannot satisfy the request
    // (and for size 0); the old block then stays as it was.
    void* Realloc(void* block, size_t size);
    // Null is a no-op.
    void Free(void* block);
    // Used bytes (overhead included) over the region size, 0 to 1.
    float GetPercentUsed() const { return mTlsf.GetPercentUsed(); }
    // Payload of a live block (at least what was asked for).
    size_t GetBlockSize(const void* block) const { return mTlsf.BlockSize(block); }

private:
    void* mpRegion = nullptr;
    TlsfHeap mTlsf;
};
