/*
 * Remembers the keys of resources that were not found, for as long as the cache and the content
 * generation they were recorded under stay current.
 */
#include "resource/MissingResources.h"

#include "filesys/FileSysContent.h"
#include "resource/ObjCacheMgr.h"

bool MissingResources::StillHolds() const
{
    return mpCache == ObjCacheMgr::GetGlobal() && mGeneration == FileSysContent::GetGeneration();
}

bool MissingResources::Knows(uint32_t key)
{
    const std::lock_guard<std::mutex> lock(mLock);
    if (!StillHolds()) {
        mKeys.clear();
        return false;
    }
    return mKeys.count(key) != 0;
}

void MissingResources::Remember(uint32_t key)
{
    const std::lock_guard<std::mutex> lock(mLock);
    if (!StillHolds()) {
        // Old keys must go before the new stamp is set, or they would count as current.
        mKeys.clear();
        mpCache = ObjCacheMgr::GetGlobal();
        mGeneration = FileSysContent::GetGeneration();
    }
    mKeys.insert(key);
}
