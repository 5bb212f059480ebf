/*
 * Implements a heap in one caller-supplied region, cut into blocks that lie end to end, with the
 * free ones also linked into lists by size class. Two levels of bitmaps mirror which lists hold
 * blocks, so allocation finds a list with bit scans rather than by walking. A request is rounded,
 * a block is taken off its list, split if enough is left, and marked used; release merges the
 * block with free neighbours and files the result. Region holds the header and list primitives
 * that the tlsf_ functions combine, and callers must serialize the calls that change a region.
 */
#include "core/memory/Tlsf.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/console/Invariant.h"

namespace {

constexpr uint32_t kFreeBit = 1;
constexpr uint32_t kPrevFreeBit = 2;
constexpr uint32_t kFlagBits = kFreeBit | kPrevFreeBit;
// Offset 0 is the control structure, never a block: it stands for the shared
// null block that ends every free list.
constexpr uint32_t kNull = 0;
// The first block's header begins one word before the end of the control
// structure; its previous-physical word is never used.
constexpr uint32_t kFirstBlock = kTlsfControlSize - kTlsfBlockOverhead;
// Smallest surplus worth cutting off: 16 bytes, the remainder's size word plus the minimum
// payload. A 36-byte block serving a 24-byte request has 12 to spare and is handed out whole.
constexpr size_t kSplitMinimum = kTlsfMinBlockSize + kTlsfBlockOverhead;

// The bitmaps and the heads must agree: a second-level bit is set exactly when its list is
// non-empty, and a first-level bit when its second-level word is non-zero. The size is 4 + 24*4 +
// 24*32*4 = 3172 bytes.
struct Control {
    uint32_t mFirstBitmap;
    uint32_t mSecondBitmaps[kTlsfFirstLevelCount];
    uint32_t mHeads[kTlsfFirstLevelCount][kTlsfSecondLevelCount];
};
static_assert(sizeof(Control) == kTlsfControlSize, "control structure size is part of the region overhead");

// A live block's size word is read without the owner's lock (a string buffer
// being released is filed by its size) while a neighbour's release rewrites
// its flag bits under the lock, so the word is accessed as an atomic.
inline std::atomic_ref<uint32_t> SizeWordAt(const void* at)
{
    return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(const_cast<void*>(at)));
}

inline int HighestBit(uint64_t value)
{
    return 63 - __builtin_clzll(value);
}

inline int LowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

// Block header, at an offset from the region start:
//   +0 previous physical block (valid only while that block is free)
//   +4 size word: payload with the free and previous-free flags in bits 0 and 1
//   +8 next free, +12 previous free (free blocks only; the payload's first words)
class Region {
public:
    explicit Region(void* base) : mBase(static_cast<char*>(base)) {}

    Control& Ctl() const { return *reinterpret_cast<Control*>(mBase); }

    uint32_t Word(uint32_t at) const
    {
        uint32_t v;
        std::memcpy(&v, mBase + at, sizeof v);
        return v;
    }
    void SetWord(uint32_t at, uint32_t v) const { std::memcpy(mBase + at, &v, sizeof v); }

    uint32_t PrevPhys(uint32_t b) const { return Word(b); }
    void SetPrevPhys(uint32_t b, uint32_t p) const { SetWord(b, p); }
    uint32_t SizeWord(uint32_t b) const { return SizeWordAt(mBase + b + 4).load(std::memory_order_relaxed); }
    void SetSizeWord(uint32_t b, uint32_t v) const { SizeWordAt(mBase + b + 4).store(v, std::memory_order_relaxed); }
    uint32_t Payload(uint32_t b) const { return SizeWord(b) & ~kFlagBits; }
    void SetPayload(uint32_t b, uint32_t payload) const { SetSizeWord(b, payload | (SizeWord(b) & kFlagBits)); }
    bool IsFree(uint32_t b) const { return SizeWord(b) & kFreeBit; }
    bool IsPrevFree(uint32_t b) const { return SizeWord(b) & kPrevFreeBit; }
    void SetFlag(uint32_t b, uint32_t flag, bool on) const
    {
        SetSizeWord(b, on ? SizeWord(b) | flag : SizeWord(b) & ~flag);
    }
    uint32_t NextFree(uint32_t b) const { return Word(b + 8); }
    uint32_t PrevFree(uint32_t b) const { return Word(b + 12); }
    void SetNextFree(uint32_t b, uint32_t n) const { SetWord(b + 8, n); }
    void SetPrevFree(uint32_t b, uint32_t p) const { SetWord(b + 12, p); }
    // A block's span is its payload plus one word, because the next block's previous-physical word
    // is this block's last payload word. A block at 3168 with payload 100 has its payload from
    // 3176 up to 3276; the next block is at 3272 and its size word at 3276.
    uint32_t Next(uint32_t b) const { return b + Payload(b) + static_cast<uint32_t>(kTlsfBlockOverhead); }

    void* User(uint32_t b) const { return mBase + b + 8; }
    uint32_t FromUser(const void* p) const { return static_cast<uint32_t>(static_cast<const char*>(p) - mBase - 8); }

    void Remove(uint32_t b, TlsfClass c) const
    {
        const uint32_t next = NextFree(b);
        const uint32_t prev = PrevFree(b);
        // The null offset must be skipped: writing links through it would overwrite second-level
        // bitmap words in the control structure.
        if (next != kNull)
            SetPrevFree(next, prev);
        if (prev != kNull)
            SetNextFree(prev, next);
        Control& ctl = Ctl();
        if (ctl.mHeads[c.mFirst][c.mSecond] == b) {
            ctl.mHeads[c.mFirst][c.mSecond] = next;
            if (next == kNull) {
                ctl.mSecondBitmaps[c.mFirst] &= ~(1u << c.mSecond);
                if (ctl.mSecondBitmaps[c.mFirst] == 0)
                    ctl.mFirstBitmap &= ~(1u << c.mFirst);
            }
        }
    }
    void Remove(uint32_t b) const { Remove(b, tlsf_insert_class(Payload(b))); }

    void Insert(uint32_t b) const
    {
        const TlsfClass c = tlsf_insert_class(Payload(b));
        Control& ctl = Ctl();
        const uint32_t head = ctl.mHeads[c.mFirst][c.mSecond];
        SetNextFree(b, head);
        SetPrevFree(b, kNull);
        if (head != kNull)
            SetPrevFree(head, b);
        ctl.mHeads[c.mFirst][c.mSecond] = b;
        ctl.mSecondBitmaps[c.mFirst] |= 1u << c.mSecond;
        ctl.mFirstBitmap |= 1u << c.mFirst;
    }

    // Head of the first non-empty list at or above the class; kNull if none.
    uint32_t FindFree(TlsfClass& c) const
    {
        if (c.mFirst >= kTlsfFirstLevelCount)
            return kNull;
        const Control& ctl = Ctl();
        uint32_t secondMap = ctl.mSecondBitmaps[c.mFirst] & (~0u << c.mSecond);
        // Nothing suits in this first level, so take the lowest non-empty higher one. Its lists
        // all hold larger blocks, and a set first-level bit guarantees a non-zero second map for
        // the bit scan.
        if (secondMap == 0) {
            const uint32_t firstMap = ctl.mFirstBitmap & (~0u << (c.mFirst + 1));
            if (firstMap == 0)
                return kNull;
            c.mFirst = LowestBit(firstMap);
            secondMap = ctl.mSecondBitmaps[c.mFirst];
        }
        c.mSecond = LowestBit(secondMap);
        return ctl.mHeads[c.mFirst][c.mSecond];
    }

    // Cuts b to payload n; the remainder becomes a free block (not yet filed).
    uint32_t Split(uint32_t b, uint32_t n) const
    {
        const uint32_t rest = b + n + static_cast<uint32_t>(kTlsfBlockOverhead);
        const uint32_t restPayload = Payload(b) - n - static_cast<uint32_t>(kTlsfBlockOverhead);
        // b keeps its flags and the remainder starts with just the free bit, so the caller must
        // settle the remainder's previous-free flag and file it.
        SetPayload(b, n);
        SetSizeWord(rest, restPayload | kFreeBit);
        const uint32_t after = Next(rest);
        SetPrevPhys(after, rest);
        SetFlag(after, kPrevFreeBit, true);
        return rest;
    }

    // Folds the free block `next` (already off its list) into b.
    void Absorb(uint32_t b, uint32_t next) const
    {
        // The absorbed size word turns into payload, hence the extra 4 bytes: 20 and 12 give 36. b
        // must not be on a free list here, since a new payload can mean a new class.
        SetPayload(b, Payload(b) + Payload(next) + static_cast<uint32_t>(kTlsfBlockOverhead));
        SetPrevPhys(Next(b), b);
    }

    void MarkUsed(uint32_t b) const
    {
        SetFlag(b, kFreeBit, false);
        SetFlag(Next(b), kPrevFreeBit, false);
    }

private:
    char* mBase;
};

// 0 for a request the allocator refuses.
uint32_t AdjustRequest(size_t size)
{
    // Sizes 1 to 12 become 12, and 13 becomes 16. The minimum is what a free block needs: two list
    // links and, in its last word, the following block's previous-physical offset.
    if (size == 0 || size >= kTlsfMaxRequest)
        return 0;
    size_t adjusted = (size + kTlsfAlignment - 1) & ~(kTlsfAlignment - 1);
    if (adjusted < kTlsfMinBlockSize)
        adjusted = kTlsfMinBlockSize;
    return static_cast<uint32_t>(adjusted);
}

} // namespace

TlsfClass tlsf_insert_class(size_t size)
{
    // Below 128 there is one list per multiple of 4, so 20 files in {0, 5}. From 128 up, the first
    // level is the power of two and the second one of its 32 equal steps: 200 has top bit 7, 200
    // >> 2 is 50, and clearing bit 5 gives {1, 18}, the list for 200 to 203.
    if (size < kTlsfSmallBlockLimit)
        return {0, static_cast<int>(size / kTlsfAlignment)};
    const int top = HighestBit(size);
    return {top - 6, static_cast<int>((size >> (top - 5)) ^ 32)};
}

TlsfClass tlsf_search_class(size_t size)
{
    // Rounds up towards the next class boundary so that whichever block heads the list found is
    // large enough. 260 becomes 267 and starts at {2, 1}, which holds 264 to 271; a free 260-byte
    // block sits in {2, 0} with those of 256 and is passed over.
    if (size >= 32)
        size += (size_t(1) << (HighestBit(size) - 5)) - 1;
    return tlsf_insert_class(size);
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    const size_t usableMax = kTlsfMaxRequest;
    const size_t usable = bytes >= kTlsfRegionOverhead ? (bytes - kTlsfRegionOverhead) & ~(kTlsfAlignment - 1) : 0;
    if (usable < kTlsfMinBlockSize || usable > usableMax) {
        std::printf("tlsf_create: Pool size must be between %d and %d bytes.\n",
                    static_cast<int>(kTlsfRegionOverhead + kTlsfMinBlockSize),
                    static_cast<int>(kTlsfRegionOverhead + usableMax));
        return nullptr;
    }
    if (!mem || reinterpret_cast<uintptr_t>(mem) % kTlsfAlignment != 0)
        return nullptr;

    Region region(mem);
    std::memset(&region.Ctl(), 0, sizeof(Control));
    // A free block of exactly 1 GiB has no class; give up one word at that size.
    const uint32_t firstPayload = static_cast<uint32_t>(usable == usableMax ? usable - kTlsfAlignment : usable);
    region.SetSizeWord(kFirstBlock, firstPayload | kFreeBit);
    region.Insert(kFirstBlock);
    // The sentinel is a used block with payload 0 that stops merging and walks at the end. With
    // 4096 bytes the first payload is 916, the sentinel sits at 4088 and its size word fills the
    // last 4 bytes.
    const uint32_t sentinel = region.Next(kFirstBlock);
    region.SetPrevPhys(sentinel, kFirstBlock);
    region.SetSizeWord(sentinel, kPrevFreeBit);
    return mem;
}

void tlsf_destroy(tlsf_t) {}

size_t tlsf_overhead()
{
    return kTlsfRegionOverhead;
}

void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    const uint32_t adjusted = AdjustRequest(size);
    if (!tlsf || adjusted == 0)
        return nullptr;
    Region region(tlsf);
    TlsfClass c = tlsf_search_class(adjusted);
    const uint32_t b = region.FindFree(c);
    if (b == kNull)
        return nullptr;
    region.Remove(b, c);
    if (region.Payload(b) >= adjusted + kSplitMinimum) {
        const uint32_t rest = region.Split(b, adjusted);
        // b still counts as free here, so the remainder is linked to it that way; MarkUsed then
        // clears both flags.
        region.SetPrevPhys(rest, b);
        region.SetFlag(rest, kPrevFreeBit, true);
        region.Insert(rest);
    }
    region.MarkUsed(b);
    return region.User(b);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (!tlsf || !ptr)
        return;
    Region region(tlsf);
    uint32_t b = region.FromUser(ptr);
    // A second free would put the block on a free list twice.
    CHECK_OR_RETURN(!region.IsFree(b));
    region.SetFlag(b, kFreeBit, true);
    uint32_t next = region.Next(b);
    region.SetPrevPhys(next, b);
    region.SetFlag(next, kPrevFreeBit, true);

    if (region.IsPrevFree(b)) {
        const uint32_t prev = region.PrevPhys(b);
        // Must leave its list before Absorb: Remove derives the class from the payload, which is
        // about to grow.
        region.Remove(prev);
        region.Absorb(prev, b);
        b = prev;
    }
    next = region.Next(b);
    if (region.IsFree(next)) {
        region.Remove(next);
        region.Absorb(b, next);
    }
    region.Insert(b);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    if (!tlsf)
        return nullptr;
    if (!ptr)
        return tlsf_malloc(tlsf, size);
    if (size == 0) {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    const uint32_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;

    Region region(tlsf);
    const uint32_t b = region.FromUser(ptr);
    const uint32_t current = region.Payload(b);
    const uint32_t next = region.Next(b);
    const uint64_t combined = uint64_t(current) + region.Payload(next) + kTlsfBlockOverhead;

    // Moving is the only way when the neighbour is in use, even to shrink.
    if (!region.IsFree(next) || adjusted > combined) {
        void* moved = tlsf_malloc(tlsf, size);
        if (moved) {
            std::memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }

    // With 40 bytes here and 60 free next door, combined is 104. Growing to 64 takes the neighbour
    // and cuts 36 back off below; growing to 100 keeps the whole 104, as 4 spare bytes are too few
    // to split.
    if (adjusted > current) {
        region.Remove(next);
        region.Absorb(b, next);
        region.MarkUsed(b);
    }
    if (region.Payload(b) >= adjusted + kSplitMinimum) {
        uint32_t rest = region.Split(b, adjusted);
        // b stays live, so the remainder's previous-physical word is left alone: it is the last
        // word of b's payload.
        region.SetFlag(rest, kPrevFreeBit, false);
        const uint32_t after = region.Next(rest);
        // Met when shrinking: the free neighbour was not absorbed above, and two free blocks must
        // not touch.
        if (region.IsFree(after)) {
            region.Remove(after);
            region.Absorb(rest, after);
        }
        region.Insert(rest);
    }
    return ptr;
}

size_t tlsf_block_size(const void* ptr)
{
    if (!ptr)
        return 0;
    return SizeWordAt(static_cast<const char*>(ptr) - kTlsfBlockOverhead).load(std::memory_order_relaxed) & ~kFlagBits;
}

void tlsf_walk(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (!tlsf || !walker)
        return;
    Region region(tlsf);
    // The next offset is read after the callback, so a walker must not allocate or release in this
    // region.
    for (uint32_t b = kFirstBlock; region.Payload(b) != 0; b = region.Next(b))
        walker(region.User(b), region.Payload(b), !region.IsFree(b), user);
}

bool tlsf_check(tlsf_t tlsf)
{
    if (!tlsf)
        return false;
    Region region(tlsf);
    const Control& ctl = region.Ctl();

    // Physical order: flags agree with neighbours, no two free blocks touch.
    size_t freeBlocks = 0;
    bool prevFree = false;
    uint32_t prev = kNull;
    uint32_t b = kFirstBlock;
    for (;; b = region.Next(b)) {
        if (region.IsPrevFree(b) != prevFree)
            return false;
        if (prevFree && region.PrevPhys(b) != prev)
            return false;
        if (region.Payload(b) == 0)
            break; // the sentinel
        if (region.Payload(b) < kTlsfMinBlockSize || region.Payload(b) % kTlsfAlignment != 0)
            return false;
        const bool isFree = region.IsFree(b);
        if (isFree && prevFree)
            return false;
        freeBlocks += isFree ? 1 : 0;
        prevFree = isFree;
        prev = b;
    }
    if (region.IsFree(b))
        return false;

    // Lists: every member free and of the list's class, bitmaps match the lists.
    size_t listed = 0;
    for (int f = 0; f < kTlsfFirstLevelCount; ++f) {
        const bool firstBit = ctl.mFirstBitmap & (1u << f);
        if (firstBit != (ctl.mSecondBitmaps[f] != 0))
            return false;
        for (int s = 0; s < kTlsfSecondLevelCount; ++s) {
            const uint32_t head = ctl.mHeads[f][s];
            if (((ctl.mSecondBitmaps[f] >> s) & 1) != (head != kNull))
                return false;
            uint32_t back = kNull;
            for (uint32_t m = head; m != kNull; m = region.NextFree(m)) {
                const TlsfClass c = tlsf_insert_class(region.Payload(m));
                if (!region.IsFree(m) || c.mFirst != f || c.mSecond != s || region.PrevFree(m) != back)
                    return false;
                // Also ends the loop on a circular list, which would otherwise run forever.
                if (++listed > freeBlocks)
                    return false;
                back = m;
            }
        }
    }
    if (ctl.mFirstBitmap >> kTlsfFirstLevelCount)
        return false;
    return listed == freeBlocks;
}
