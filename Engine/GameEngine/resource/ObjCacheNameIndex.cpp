/*
 * Keeps a hash table in two parallel arrays, tags and record pointers, where a nonzero tag marks a
 * slot as taken and the pointer beside a zero tag means nothing. Lookups, placements and removals
 * walk from the tag's home slot to the first free one, so they need free slots to remain, which
 * the load limit in Insert ensures. Records are not owned, but their names are read during
 * lookups, so a record must stay alive and keep its name until it is erased.
 */
#include "resource/ObjCacheNameIndex.h"

#include <cstring>

#include "core/memory/Heap.h"
#include "core/text/AsciiCase.h"
#include "resource/HandleObjectInfo.h"

namespace {

// Stored names are lower-case already; the probe may carry capitals.
bool SameName(std::string_view stored, std::string_view probe)
{
    if (stored.size() != probe.size())
        return false;
    for (size_t i = 0; i < probe.size(); ++i)
        if (stored[i] != LowerAscii(probe[i]))
            return false;
    return true;
}

} // namespace

ObjCacheNameIndex::~ObjCacheNameIndex()
{
    Heap::Free(mpTags);
    Heap::Free(mpRecords);
}

HandleObjectInfo* ObjCacheNameIndex::Find(uint32_t crc, std::string_view name) const
{
    if (!mpTags)
        return nullptr;
    const uint32_t tag = Tag(crc);
    // CRCs that differ in the lowest bit alone share a tag, so the name has the last word.
    for (uint32_t i = tag & mMask; mpTags[i]; i = (i + 1) & mMask)
        if (mpTags[i] == tag && SameName(mpRecords[i]->mObjectName, name))
            return mpRecords[i];
    return nullptr;
}

void ObjCacheNameIndex::Place(uint32_t tag, HandleObjectInfo* record)
{
    uint32_t i = tag & mMask;
    while (mpTags[i])
        i = (i + 1) & mMask;
    mpTags[i] = tag;
    mpRecords[i] = record;
}

bool ObjCacheNameIndex::Grow()
{
    const uint32_t capacity = mpTags ? (mMask + 1) * 2 : kInitialCapacity;
    auto* tags = static_cast<uint32_t*>(Heap::Alloc(sizeof(uint32_t) * capacity));
    auto* records = static_cast<HandleObjectInfo**>(Heap::Alloc(sizeof(HandleObjectInfo*) * capacity));
    if (!tags || !records) {
        Heap::Free(tags);
        Heap::Free(records);
        return false;
    }
    std::memset(tags, 0, sizeof(uint32_t) * capacity);
    uint32_t* oldTags = mpTags;
    HandleObjectInfo** oldRecords = mpRecords;
    const uint32_t oldCapacity = oldTags ? mMask + 1 : 0;
    mpTags = tags;
    mpRecords = records;
    // Capacities start at 1024 and double, so this stays a valid bit mask.
    mMask = capacity - 1;
    // The stored tag is enough to find the new home slot; no name is hashed again.
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (oldTags[i])
            Place(oldTags[i], oldRecords[i]);
    Heap::Free(oldTags);
    Heap::Free(oldRecords);
    return true;
}

bool ObjCacheNameIndex::Insert(uint32_t crc, HandleObjectInfo* record)
{
    // With 1024 slots the 769th entry triggers growth: 769 * 4 = 3076 exceeds 3072. Duplicates are
    // not looked for.
    if ((!mpTags || (mCount + 1) * 4 > (mMask + 1) * 3) && !Grow())
        return false;
    Place(Tag(crc), record);
    ++mCount;
    return true;
}

void ObjCacheNameIndex::Erase(uint32_t crc, const HandleObjectInfo* record)
{
    if (!mpTags)
        return;
    uint32_t hole = Tag(crc) & mMask;
    // A freed slot keeps its old pointer, so a matching pointer counts only beside a nonzero tag.
    while (mpRecords[hole] != record || !mpTags[hole]) {
        if (!mpTags[hole])
            return;
        hole = (hole + 1) & mMask;
    }
    // Backward shift: later entries of the run move up unless their home slot
    // lies cyclically after the hole, so no probe sequence is ever cut short.
    for (uint32_t i = (hole + 1) & mMask; mpTags[i]; i = (i + 1) & mMask) {
        const uint32_t home = mpTags[i] & mMask;
        // With hole 2 and i 5, homes 3 to 5 stay and home 1 moves. Wrapped, with hole 1022 and i
        // 1, homes 1023 and 1 stay and home 1021 moves.
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (stays)
            continue;
        mpTags[hole] = mpTags[i];
        mpRecords[hole] = mpRecords[i];
        hole = i;
    }
    mpTags[hole] = 0;
    --mCount;
}

void ObjCacheNameIndex::Clear()
{
    if (mpTags)
        std::memset(mpTags, 0, sizeof(uint32_t) * (mMask + 1));
    mCount = 0;
}
