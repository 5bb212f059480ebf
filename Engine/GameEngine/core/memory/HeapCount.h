#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The tracked heap's count of bytes in use and the block size it counts, as
// inline code for the two callers that pay for every call: the heap itself
// and the global operator new/delete. Nothing else should need this header.
//
// Each thread adds to a share of its own with plain loads and stores (no
// shared cache line, no locked instruction); Heap::GetAllocatedBytes adds the
// shares up. Taken and given-back bytes have a word each, so a release right
// after an allocation does not wait for the allocation's store.
//
// The block size: glibc keeps a block's size, with three flag bits, in the
// word before it, which answers without a library call. That word is read
// only once it is known that malloc is glibc's own (not one put in its place
// by a sanitizer, a debugging library or another allocator) and that its
// answers match malloc_usable_size for blocks of every kind; otherwise
// malloc_usable_size is asked.
namespace heap_count {

struct ThreadShare {
    std::atomic<int64_t> mTaken{0};
    std::atomic<int64_t> mGiven{0};
    ThreadShare* mpPrev = nullptr;
    ThreadShare* mpNext = nullptr;
    bool mbRegistered = false;
    bool mbExited = false; // its share went to the shared count
};
// eReady once the budget is computed and the size word is known to be right.
enum State : int { eUnknown, eReady, eLibrarySize };

// The counts' state: this thread's share and the size query's state. Only
// the functions of this header and HeapCount.cpp change them.
class Counts {
public:
    static ThreadShare& Share() { return tShare; }
    static std::atomic<int>& SizeQuery() { return sSizeQuery; }

private:
    static constinit thread_local ThreadShare tShare;
    static std::atomic<int> sSizeQuery;
};

// Bytes this thread has taken from the tracked heap since it started; a
// test measures what a stretch of code allocates with it.
inline int64_t ThisThreadTaken()
{
    return Counts::Share().mTaken.load(std::memory_order_relaxed);
}

// The slow paths (HeapCount.cpp). Prepare computes the budget and chooses
// the size query, and answers the state.
int Prepare();
bool RegisterShare();
void CountShared(int64_t bytes);
// Every thread's share added up, under the registry's lock.
int64_t Total();

inline size_t SizeFromWord(const void* p)
{
    // The word is malloc's own, written before the block was handed out; the
    // empty asm hides the block's origin from the compiler, which would
    // otherwise take the word for an unwritten part of a fresh allocation.
    const char* header = static_cast<const char*>(p) - sizeof(size_t);
    asm("" : "+r"(header));
    size_t word;
    std::memcpy(&word, header, sizeof word);
    // A block mapped on its own (flag 2) has a two-word header, others one.
    return (word & ~size_t(7)) - sizeof(size_t) - (word & 2) * (sizeof(size_t) / 2);
}

inline size_t UsableSize(void* p)
{
    int state = Counts::SizeQuery().load(std::memory_order_relaxed);
    if (state == eReady) [[likely]]
        return SizeFromWord(p);
    if (state == eUnknown)
        state = Prepare();
    return state == eReady ? SizeFromWord(p) : malloc_usable_size(p);
}

inline void CountTaken(int64_t bytes)
{
    ThreadShare& share = Counts::Share();
    if (share.mbRegistered || RegisterShare()) [[likely]]
        share.mTaken.store(share.mTaken.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    else
        CountShared(bytes);
}

inline void CountGiven(int64_t bytes)
{
    ThreadShare& share = Counts::Share();
    if (share.mbRegistered || RegisterShare()) [[likely]]
        share.mGiven.store(share.mGiven.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    else
        CountShared(-bytes);
}

// Heap::Alloc and Heap::Free. The usual call (the size word can be read, the
// thread has its share, a size from 1 to maxRequest) stays inline; anything
// else goes through the slow paths, which behave the same.
void* AllocSlow(size_t size, size_t maxRequest);
void FreeSlow(void* p);

inline bool FastPathReady()
{
    return Counts::SizeQuery().load(std::memory_order_relaxed) == eReady && Counts::Share().mbRegistered;
}

inline void* Alloc(size_t size, size_t maxRequest)
{
    // Size 0 wraps round to the slow path too.
    if (!FastPathReady() || size - 1 >= maxRequest) [[unlikely]]
        return AllocSlow(size, maxRequest);
    void* p = std::malloc(size);
    if (p) [[likely]] {
        ThreadShare& share = Counts::Share();
        share.mTaken.store(share.mTaken.load(std::memory_order_relaxed) + static_cast<int64_t>(SizeFromWord(p)),
                           std::memory_order_relaxed);
    }
    return p;
}

inline void Free(void* p)
{
    if (!p)
        return;
    if (!FastPathReady()) [[unlikely]] {
        FreeSlow(p);
        return;
    }
    ThreadShare& share = Counts::Share();
    share.mGiven.store(share.mGiven.load(std::memory_order_relaxed) + static_cast<int64_t>(SizeFromWord(p)),
                       std::memory_order_relaxed);
    std::free(p);
}

} // namespace heap_count
