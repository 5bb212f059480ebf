#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheNameIndex.h"

namespace {

// Every entry shares one home slot (or its neighbour), so erasing from the
// middle of a probe run must shift the rest back without losing any.
TEST(ObjCacheNameIndexTest, ErasingInsideACollidingRunKeepsEveryOtherEntryFindable)
{
    ObjCacheNameIndex index;
    std::vector<std::unique_ptr<HandleObjectInfo>> records;
    std::vector<uint32_t> crcs;
    for (int i = 0; i < 40; ++i) {
        records.push_back(std::make_unique<HandleObjectInfo>(String(("name" + std::to_string(i)).c_str())));
        // Homes 1023 and 0: the run wraps around the end of the table.
        crcs.push_back(i % 3 == 0 ? 0x40000000u : 0x400003FFu);
        ASSERT_TRUE(index.Insert(crcs.back(), records.back().get()));
    }
    for (int erased : {5, 0, 39, 17, 18, 2}) {
        index.Erase(crcs[erased], records[erased].get());
        EXPECT_EQ(index.Find(crcs[erased], records[erased]->mObjectName), nullptr);
        records[erased].reset();
    }
    EXPECT_EQ(index.GetCount(), 34u);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i]) {
            EXPECT_EQ(index.Find(crcs[i], records[i]->mObjectName), records[i].get()) << i;
        }
    }
    // Same hash, other name: not found.
    EXPECT_EQ(index.Find(0x40000000u, "nameless"), nullptr);
}

TEST(ObjCacheNameIndexTest, GrowsPastItsFirstTableAndClears)
{
    ObjCacheNameIndex index;
    std::vector<std::unique_ptr<HandleObjectInfo>> records;
    for (uint32_t i = 0; i < 5000; ++i) {
        records.push_back(std::make_unique<HandleObjectInfo>(String(("r" + std::to_string(i)).c_str())));
        ASSERT_TRUE(index.Insert(i * 2654435761u, records.back().get()));
    }
    for (uint32_t i = 0; i < 5000; i += 97)
        EXPECT_EQ(index.Find(i * 2654435761u, records[i]->mObjectName), records[i].get());
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_EQ(index.Find(0, "r0"), nullptr);
}

} // namespace
