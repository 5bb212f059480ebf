#pragma once

#include <cstddef>
#include <cstdint>

// Two-level segregated-fit allocator over one fixed region: constant-time
// allocation and release, immediate coalescing. Block links are 32-bit offsets
// from the region start, so the control structure is 3172 bytes and a used
// block costs 4 bytes whatever the pointer size. No lock: owners serialize.
using tlsf_t = void*;

inline constexpr size_t kTlsfAlignment = 4;
inline constexpr int kTlsfSecondLevelCount = 32;
inline constexpr int kTlsfFirstLevelCount = 24;
inline constexpr size_t kTlsfSmallBlockLimit = 128;
inline constexpr size_t kTlsfBlockOverhead = 4;
inline constexpr size_t kTlsfMinBlockSize = 12;
inline constexpr size_t kTlsfMaxRequest = 0x40000000; // requests at or above fail
inline constexpr size_t kTlsfControlSize = 3172;
inline constexpr size_t kTlsfRegionOverhead = kTlsfControlSize + 2 * kTlsfBlockOverhead;

// Sets up a region over `bytes` bytes of 4-byte aligned memory. An impossible
// size prints a line to standard output and gives null.
tlsf_t tlsf_create(void* mem, size_t bytes);
// Nothing to undo: the owner releases the memory.
void tlsf_destroy(tlsf_t tlsf);
// Bytes of a region that no allocation can use (3180).
size_t tlsf_overhead();

// Null for 0, for kTlsfMaxRequest and above, or when no free block is large enough.
void* tlsf_malloc(tlsf_t tlsf, size_t size);
// Null is ignored.
void tlsf_free(tlsf_t tlsf, void* ptr);
// Null pointer allocates; size 0 releases and gives null. On failure the old
// block stays valid and null is returned.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
// Payload of a live block; 0 for null.
size_t tlsf_block_size(const void* ptr);

// Free-list class (first level, second level) a free block of `size` is filed in,
// and the class a request of `size` starts its search at.
struct TlsfClass {
    int mFirst;
    int mSecond;
};
TlsfClass tlsf_insert_class(size_t size);
TlsfClass tlsf_search_class(size_t size);

// Visits every block of the region in address order, the end sentinel excluded.
using tlsf_walker = void (*)(void* ptr, size_t payload, bool used, void* user);
void tlsf_walk(tlsf_t tlsf, tlsf_walker walker, void* user);
// Full consistency check of links, flags and bitmaps; true when sound.
bool tlsf_check(tlsf_t tlsf);
