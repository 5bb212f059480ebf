#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_set>

class ObjCacheMgr;

// Resources found missing, by a key of the caller's, with the cache and the
// mounted content they were looked for under: while both are the same, the
// answer holds and the caller need not search again. (The cache drops the
// failed record of a resource nobody holds, so its flag alone would not
// remember, and the frame would ask the disk every time.)
class MissingResources {
public:
    bool Knows(uint32_t key);
    // Called after the search: the search itself may count as a change.
    void Remember(uint32_t key);

private:
    // False, and forgets every key, once the cache or the content changed.
    bool StillHolds() const;

    std::mutex mLock;
    const ObjCacheMgr* mpCache = nullptr;
    uint64_t mGeneration = 0;
    std::unordered_set<uint32_t> mKeys;
};
