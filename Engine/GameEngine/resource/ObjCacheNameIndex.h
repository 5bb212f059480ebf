#pragma once

#include <cstdint>
#include <string_view>

class HandleObjectInfo;

// Open-addressing table from the CRC-32 of a cached (lower-cased) name to its
// record. The cache's buckets keep the records in name order for walks; name
// lookups go through here and touch one record instead of descending a tree.
// Linear probing over a compact array of hash tags (the records sit in a
// parallel array), at most three quarters full, memory from the tracked heap.
class ObjCacheNameIndex {
public:
    ObjCacheNameIndex() = default;
    ~ObjCacheNameIndex();
    ObjCacheNameIndex(const ObjCacheNameIndex&) = delete;
    ObjCacheNameIndex& operator=(const ObjCacheNameIndex&) = delete;

    // `crc` is that of the lower-cased name; `name` may be in any case.
    HandleObjectInfo* Find(uint32_t crc, std::string_view name) const;
    // False when the table could not grow (the record is then not indexed).
    bool Insert(uint32_t crc, HandleObjectInfo* record);
    void Erase(uint32_t crc, const HandleObjectInfo* record);
    void Clear();
    uint32_t GetCount() const { return mCount; }

private:
    static constexpr uint32_t kInitialCapacity = 1024;

    // 0 marks a free slot, so the lowest bit of every stored tag is set.
    static uint32_t Tag(uint32_t crc) { return crc | 1; }
    bool Grow();
    void Place(uint32_t tag, HandleObjectInfo* record);

    uint32_t* mpTags = nullptr;
    HandleObjectInfo** mpRecords = nullptr;
    uint32_t mMask = 0;
    uint32_t mCount = 0;
};
