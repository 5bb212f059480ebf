/*
 * Exercises the tlsf_ functions, which manage blocks inside a caller's region, with their
 * bookkeeping kept at its start. Tests create a region, allocate, resize and free in it, then use
 * tlsf_check for consistency and Blocks for the block layout. Free blocks sit in lists by size
 * class, and freed neighbours merge, so a region with everything released shows one free block
 * again. A region has no teardown call here: creating it anew on the same memory starts it over.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory/Tlsf.h"
#include "support/BrokenInvariants.h"
#include "support/ConsoleCapture.h"

namespace {

// 4-byte aligned memory for a region.
struct RegionMemory {
    // The storage is rounded up to whole words while mBytes keeps the size asked for: 13 bytes
    // give 4 words and mBytes of 13.
    explicit RegionMemory(size_t bytes) : mWords((bytes + 3) / 4), mBytes(bytes) {}
    void* data() { return mWords.data(); }
    std::vector<uint32_t> mWords;
    size_t mBytes;
};

// One entry of a region walk; payload is the block's usable byte count.
struct BlockInfo {
    size_t payload;
    bool used;
};

// Snapshots the region's blocks. The callback captures nothing and receives the vector through the
// user pointer, hence the cast back inside it.
std::vector<BlockInfo> Blocks(tlsf_t tlsf)
{
    std::vector<BlockInfo> blocks;
    tlsf_walk(
        tlsf,
        [](void*, size_t payload, bool used, void* user) {
            static_cast<std::vector<BlockInfo>*>(user)->push_back({payload, used});
        },
        &blocks);
    return blocks;
}

const char kSizeMessage[] = "tlsf_create: Pool size must be between 3192 and 1073745004 bytes.\n";

TEST(TlsfTest, ParametersGiveTheRegionOverhead)
{
    // The overhead is the control data of 3172 bytes and 8 bytes more.
    EXPECT_EQ(tlsf_overhead(), 3180u);
    EXPECT_EQ(kTlsfControlSize, 3172u);
}

TEST(TlsfTest, RegionSizeLimits)
{
    RegionMemory memory(4096);
    // 3191 is one byte under the minimum, and 1073745008 is the next multiple of four over the
    // maximum. The buffer has just 4096 bytes, so the large sizes must be refused from the number
    // alone.
    for (size_t bytes : {size_t(0), size_t(100), size_t(3180), size_t(3191), size_t(1073745008), SIZE_MAX}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(tlsf_create(memory.data(), bytes), nullptr) << bytes;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kSizeMessage) << bytes;
    }

    testing::internal::CaptureStdout();
    // 3192 - 3180 leaves 12 bytes, the smallest payload a block can have. The handle returned is
    // the region's own start address.
    tlsf_t tlsf = tlsf_create(memory.data(), 3192);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(tlsf, memory.data());
    const std::vector<BlockInfo> blocks = Blocks(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].payload, 12u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_TRUE(tlsf_check(tlsf));

    // Sizes that are not a multiple of 4 lose the odd bytes.
    tlsf = tlsf_create(memory.data(), 3195);
    ASSERT_NE(tlsf, nullptr);
    // 3195 - 3180 = 15, cut down to 12.
    EXPECT_EQ(Blocks(tlsf)[0].payload, 12u);
}

TEST(TlsfTest, RequestSizes)
{
    RegionMemory memory(8192);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
    ASSERT_NE(tlsf, nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, 0x40000000), nullptr);
    EXPECT_EQ(tlsf_malloc(tlsf, SIZE_MAX), nullptr);
    // The free block has 8192 - 3180 = 5012 bytes, yet 5000 is refused. Lists between 4096 and
    // 8192 are 128 bytes apart, so the search rounds 5000 up to the list starting at 5120, while
    // the block sits in the one starting at 4992.
    EXPECT_EQ(tlsf_malloc(tlsf, 5000), nullptr); // larger than the region
    struct Row {
        size_t request;
        size_t payload;
    };
    // Payloads are multiples of four and at least 12: 1 becomes 12, 13 becomes 16, 101 becomes
    // 104. Each block is freed before the next row, so the rows do not affect one another.
    for (Row row : {Row{1, 12}, Row{12, 12}, Row{13, 16}, Row{100, 100}, Row{101, 104}}) {
        void* p = tlsf_malloc(tlsf, row.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
        EXPECT_EQ(tlsf_block_size(p), row.payload) << row.request;
        tlsf_free(tlsf, p);
    }
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    tlsf_free(tlsf, nullptr);
    EXPECT_TRUE(tlsf_check(tlsf));
}

TEST(TlsfTest, FreeListClasses)
{
    struct Row {
        size_t size;
        int first;
        int second;
    };
    const Row insert[] = {
        {12, 0, 3}, {124, 0, 31}, {128, 1, 0}, {252, 1, 31}, {256, 2, 0}, {0x3FFFFFFC, 23, 31},
    };
    // Below 128 the first index is 0 and the second is size / 4, so 124 gives 31. From 128 on,
    // each doubling has 32 lists: 252 is (252 - 128) / 4 = 31 in row 1. The largest size,
    // 0x3FFFFFFC, ends in the last list of row 23.
    for (const Row& row : insert) {
        const TlsfClass c = tlsf_insert_class(row.size);
        EXPECT_EQ(c.mFirst, row.first) << row.size;
        EXPECT_EQ(c.mSecond, row.second) << row.size;
    }
    // A search rounds up so that any block of the list found is large enough.
    const Row search[] = {{12, 0, 3}, {100, 0, 25}, {160, 1, 8}, {164, 1, 9}, {264, 2, 1}, {268, 2, 2}};
    // In row 2 the lists are 8 bytes apart. 264 starts list 1 exactly, but 268 lies inside it,
    // where a block of 264 would be too small, so the search moves on to list 2. Up to 255 each
    // list holds a single multiple of four and no rounding shows.
    for (const Row& row : search) {
        const TlsfClass c = tlsf_search_class(row.size);
        EXPECT_EQ(c.mFirst, row.first) << row.size;
        EXPECT_EQ(c.mSecond, row.second) << row.size;
    }
}

TEST(TlsfTest, SearchTakesSmallestFittingList)
{
    RegionMemory memory(16384);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
    ASSERT_NE(tlsf, nullptr);
    void* a = tlsf_malloc(tlsf, 96);
    // The fences stay allocated so that a and b cannot merge with each other or with the rest once
    // they are freed.
    void* fence1 = tlsf_malloc(tlsf, 12);
    void* b = tlsf_malloc(tlsf, 100);
    void* fence2 = tlsf_malloc(tlsf, 12);
    tlsf_free(tlsf, a);
    tlsf_free(tlsf, b);
    // 97 becomes 100, which passes over the 96-byte block and takes b. The request for 96 then
    // finds a as an exact fit, not the large remainder.
    EXPECT_EQ(tlsf_malloc(tlsf, 97), b);
    EXPECT_EQ(tlsf_malloc(tlsf, 96), a);
    EXPECT_TRUE(tlsf_check(tlsf));
    for (void* p : {a, b, fence1, fence2})
        tlsf_free(tlsf, p);
    EXPECT_EQ(Blocks(tlsf).size(), 1u);
}

TEST(TlsfTest, ReleasingEverythingCoalescesToOneBlock)
{
    RegionMemory memory(65536);
    // The payload of the single block that fills an empty region: 65536 - 3180 = 62356, already a
    // multiple of four.
    const size_t usable = (memory.mBytes - 3180) & ~size_t(3);
    // Both directions of merging are covered. Freeing a first makes b join the free blocks on both
    // sides; freeing b first joins it to the remainder, and a then joins the block after it.
    for (int order = 0; order < 2; ++order) {
        tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
        ASSERT_NE(tlsf, nullptr);
        void* a = tlsf_malloc(tlsf, 200);
        void* b = tlsf_malloc(tlsf, 3000);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::memset(a, 1, 200);
        std::memset(b, 2, 3000);
        // a, b and the free remainder.
        EXPECT_EQ(Blocks(tlsf).size(), 3u);
        tlsf_free(tlsf, order == 0 ? a : b);
        EXPECT_TRUE(tlsf_check(tlsf));
        tlsf_free(tlsf, order == 0 ? b : a);
        const std::vector<BlockInfo> blocks = Blocks(tlsf);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].payload, usable);
        EXPECT_FALSE(blocks[0].used);
        EXPECT_TRUE(tlsf_check(tlsf));
    }
}

TEST(TlsfTest, ExhaustionAndRandomChurnStayConsistent)
{
    RegionMemory memory(1 << 18);
    const size_t usable = (memory.mBytes - 3180) & ~size_t(3);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
    ASSERT_NE(tlsf, nullptr);
    // A fixed seed makes each run take the same steps, so a failing step number can be reproduced.
    std::mt19937 rng(1234);
    // What a live block should contain: size bytes of fill. If two blocks overlapped, one would
    // overwrite the other's pattern.
    struct Live {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    bool sawFailure = false;
    for (int step = 0; step < 5000; ++step) {
        const int action = static_cast<int>(rng() % 10);
        // Five draws in ten allocate, three free and two resize, so the region tends to fill up.
        // An empty list forces an allocation, because the other branches take a remainder by
        // live.size().
        if (action < 5 || live.empty()) {
            const size_t size = 1 + rng() % 4096;
            auto* p = static_cast<unsigned char*>(tlsf_malloc(tlsf, size));
            if (!p) {
                sawFailure = true;
                continue;
            }
            // The step modulo 256, so step 300 fills with 44.
            const auto fill = static_cast<unsigned char>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else if (action < 8) {
            const size_t i = rng() % live.size();
            for (size_t k = 0; k < live[i].size; ++k)
                ASSERT_EQ(live[i].p[k], live[i].fill);
            tlsf_free(tlsf, live[i].p);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            const size_t i = rng() % live.size();
            const size_t size = 1 + rng() % 4096;
            // The size is at least 1, so null means that no room was found and not that the block
            // was released.
            auto* p = static_cast<unsigned char*>(tlsf_realloc(tlsf, live[i].p, size));
            if (!p) {
                sawFailure = true;
                continue; // the old block stays
            }
            // A resize keeps the smaller of the old and new sizes. Bytes gained by growing have no
            // defined content, so the whole block is filled again below.
            const size_t kept = live[i].size < size ? live[i].size : size;
            for (size_t k = 0; k < kept; ++k)
                ASSERT_EQ(p[k], live[i].fill);
            std::memset(p, live[i].fill, size);
            live[i].p = p;
            live[i].size = size;
        }
        if (step % 50 == 0) {
            // An ASSERT, since further steps in a damaged region would tell nothing.
            ASSERT_TRUE(tlsf_check(tlsf)) << step;
        }
    }
    EXPECT_TRUE(sawFailure); // the region filled up at least once
    for (const Live& l : live)
        tlsf_free(tlsf, l.p);
    const std::vector<BlockInfo> blocks = Blocks(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    // After the churn the full payload must be back in one piece; a lost or unmerged block would
    // show up here.
    EXPECT_EQ(blocks[0].payload, usable);
}

TEST(TlsfTest, ResizePaths)
{
    RegionMemory memory(16384);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
    ASSERT_NE(tlsf, nullptr);

    // Next block in use: even shrinking moves the data.
    auto* a = static_cast<char*>(tlsf_malloc(tlsf, 200));
    // Keeps the block after a in use, which rules out resizing in place.
    void* fence = tlsf_malloc(tlsf, 12);
    // 14 bytes are the 13 characters and their terminating zero, so the string check after the
    // move also covers the end.
    std::memcpy(a, "hello, region", 14);
    auto* moved = static_cast<char*>(tlsf_realloc(tlsf, a, 50));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    EXPECT_STREQ(moved, "hello, region");
    EXPECT_EQ(tlsf_block_size(moved), 52u);
    EXPECT_TRUE(tlsf_check(tlsf));

    for (void* p : {static_cast<void*>(moved), fence})
        tlsf_free(tlsf, p);
    EXPECT_EQ(Blocks(tlsf).size(), 1u);

    // Next block free: grows and shrinks in place (fresh region, so the blocks
    // lie back to back).
    tlsf = tlsf_create(memory.data(), memory.mBytes);
    ASSERT_NE(tlsf, nullptr);
    auto* b = static_cast<char*>(tlsf_malloc(tlsf, 40));
    std::memcpy(b, "in place", 9);
    void* c = tlsf_malloc(tlsf, 400);
    // Stays in use so that freeing c leaves a 400-byte gap directly after b, not one merged with
    // the remainder.
    void* d = tlsf_malloc(tlsf, 12);
    tlsf_free(tlsf, c);
    // b takes what it needs from the gap: 40 bytes grow to 300 at the same address. Shrinking to
    // 20 below also stays in place, because the block after b is still free.
    EXPECT_EQ(tlsf_realloc(tlsf, b, 300), b);
    EXPECT_EQ(tlsf_block_size(b), 300u);
    EXPECT_STREQ(b, "in place");
    EXPECT_TRUE(tlsf_check(tlsf));
    EXPECT_EQ(tlsf_realloc(tlsf, b, 20), b);
    EXPECT_EQ(tlsf_block_size(b), 20u);
    EXPECT_TRUE(tlsf_check(tlsf));

    // Refusals leave the block as it was.
    EXPECT_EQ(tlsf_realloc(tlsf, b, 0x40000000), nullptr);
    // 1 << 20 is under the general size limit but larger than this region, so it fails for lack of
    // room, unlike the request before it.
    EXPECT_EQ(tlsf_realloc(tlsf, b, 1 << 20), nullptr);
    EXPECT_EQ(tlsf_block_size(b), 20u);
    EXPECT_STREQ(b, "in place");

    // Null allocates; size 0 releases.
    void* e = tlsf_realloc(tlsf, nullptr, 24);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(tlsf_block_size(e), 24u);
    EXPECT_EQ(tlsf_realloc(tlsf, e, 0), nullptr);
    EXPECT_TRUE(tlsf_check(tlsf));

    // e was already released by the resize to 0, and moved and fence belonged to the region before
    // it was created anew.
    for (void* p : {static_cast<void*>(b), d})
        tlsf_free(tlsf, p);
    EXPECT_EQ(Blocks(tlsf).size(), 1u);
}

TEST(TlsfTest, LargestRegionKeepsEveryBlockInAClass)
{
    // Only the pages the allocator touches are ever backed.
    const size_t bytes = 1073745004;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    tlsf_t tlsf = tlsf_create(memory, bytes);
    ASSERT_NE(tlsf, nullptr);
    std::vector<BlockInfo> blocks = Blocks(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    // The region minus the overhead is exactly 0x40000000, but the block is 4 bytes smaller. A
    // payload of 0x40000000 would fall into row 24, one past the row 23 that holds 0x3FFFFFFC.
    EXPECT_EQ(blocks[0].payload, 0x40000000u - 4);
    EXPECT_TRUE(tlsf_check(tlsf));

    // Rounded up to four this becomes 0x40000000, more than the one block has.
    EXPECT_EQ(tlsf_malloc(tlsf, 0x3FFFFFFF), nullptr);
    void* half = tlsf_malloc(tlsf, 0x20000000);
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(tlsf_check(tlsf));
    tlsf_free(tlsf, half);
    blocks = Blocks(tlsf);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].payload, 0x40000000u - 4);
    munmap(memory, bytes);
}

TEST(TlsfTest, ASecondFreeOfABlockIsReportedAndIgnored)
{
    // Declared before the region work, so the broken invariant below is reported to the console
    // capture and the test can go on.
    velmora_test::ReleaseInvariantChecks release;
    velmora_test::ConsoleCapture cap;
    RegionMemory memory(8192);
    tlsf_t tlsf = tlsf_create(memory.data(), memory.mBytes);
    void* a = tlsf_malloc(tlsf, 64);
    // b is in use after a, so a stays a separate block when freed instead of merging into the
    // remainder.
    void* b = tlsf_malloc(tlsf, 64);
    tlsf_free(tlsf, a);
    // The layout after the first free is what the second free must leave unchanged.
    const std::vector<BlockInfo> once = Blocks(tlsf);
    tlsf_free(tlsf, a);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(velmora_test::WithoutLine(cap.Lines()[0].text), "Broken invariant: !region.IsFree(b) (Tlsf.cpp)");
    EXPECT_TRUE(tlsf_check(tlsf));
    const std::vector<BlockInfo> twice = Blocks(tlsf);
    ASSERT_EQ(twice.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_TRUE(twice[i].payload == once[i].payload && twice[i].used == once[i].used) << i;
    // The block is handed out once, not twice.
    void* c = tlsf_malloc(tlsf, 64);
    // Had a been put in its free list twice, these two requests could return the same address.
    EXPECT_NE(tlsf_malloc(tlsf, 64), c);
    tlsf_free(tlsf, b);
}

TEST(TlsfTest, NullRegionRefusesEverything)
{
    // A null handle is what a failed tlsf_create returns, so the calls must accept it.
    EXPECT_EQ(tlsf_malloc(nullptr, 16), nullptr);
    EXPECT_EQ(tlsf_realloc(nullptr, nullptr, 16), nullptr);
    tlsf_free(nullptr, nullptr);
    EXPECT_FALSE(tlsf_check(nullptr));
}

} // namespace
