#pragma once

#include <cstddef>

// The objects a running dialog makes and drops as it advances (contexts,
// node and child instances, condition instances, the run's shared state)
// live in the size-class block pools: once the pools are warm, a dialog's
// steps take nothing from the heap. A block goes back to its pool only when
// its object is destroyed, which the counted references decide, so a block
// a running dialog still holds is never handed to another. Under
// AddressSanitizer a freed block's bytes (past the pool's own link words)
// are poisoned until the pool hands the block out again, so a use after
// free is still reported.
class DlgPooled {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};
