/*
 * Serves reads from an archive's data area, straight from the file or, in data mode 2, from
 * separately stored chunks that jobs inflate. In that mode positions are unpacked ones offset by
 * mDataBase, and ChunkFilePosition turns a chunk number into a file position. SeekData sets
 * mDataPosition, ReadData passes the request to ReadChunked, and packed chunks that were read only
 * in part stay cached for later reads. The archive lock is taken before the shared buffer lock.
 */
#include <algorithm>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "core/console/PlatformDebugOutput.h"
#include "core/thread/JobManager.h"
#include "filesys/FileInterface.h"
#include "filesys/KVArchive.h"
#include "filesys/SystemPath.h"

// The stored chunks of every archive pass through one buffer (defined with the archive).
extern std::mutex KVArchive_SharedBufferLock;
extern unsigned char* KVArchive_SharedBuffer;

int KVArchive::SeekData(int position, int origin)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mDataMode == 2) {
        // A chunked seek only stores a number; any origin other than 0 leaves the position alone
        // and returns it.
        if (origin == 0)
            mDataPosition = position;
        return mDataPosition;
    }
    return mpFile ? mpFile->Seek(position, origin) : 0;
}

int KVArchive::ReadData(void* buffer, int count)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mpFile || count <= 0 || !buffer)
        return 0;
    if (mDataMode != 2)
        return mpFile->Read(buffer, count);
    return ReadChunked(buffer, count);
}

int KVArchive::ChunkFilePosition(int chunk) const
{
    return mDataBase + int(mChunkStarts[size_t(chunk)]);
}

bool KVArchive::PrefetchAt(int position, int size, int priority)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mpFile)
        return false;
    if (mDataMode == 2) {
        // With mDataBase 2048 and 64 KB chunks, position 133120 falls in chunk (133120 - 2048) /
        // 65536 = 2, so the request goes to the place where that chunk is stored.
        const int64_t c = int64_t(mChunkSizeKB) * 1024;
        const int64_t chunk = (int64_t(position) - mDataBase) / c;
        if (position < mDataBase || chunk >= int64_t(mChunkSizes.size()))
            return false;
        position = ChunkFilePosition(int(chunk));
    }
    return mpFile->Prefetch(position, size, priority);
}

bool KVArchive::IsChunkCached(int chunk) const
{
    return chunk >= 0 && size_t(chunk) < mChunkSlots.size() && mChunkSlots[size_t(chunk)] != nullptr;
}

// Entries keep their buffers and their place in mCache; chunk -1 tells TakeCacheEntry that there
// is no slot to clear when it reuses them.
void KVArchive::DropCache()
{
    for (CacheEntry*& slot : mChunkSlots)
        slot = nullptr;
    for (CacheEntry* e : mCache)
        e->mChunk = -1;
}

// mCache runs from least to most recently used, while mCacheStore owns the entries. At the limit
// the front entry is reused, and its old slot must be cleared or it would lead to another chunk's
// data. The entry is registered before it holds any data, so the caller has to fill it or drop the
// cache.
KVArchive::CacheEntry* KVArchive::TakeCacheEntry(int chunk)
{
    const size_t c = size_t(mChunkSizeKB) * 1024;
    CacheEntry* entry = nullptr;
    if (mCache.size() < size_t(kMaxCacheEntries)) {
        mCacheStore.push_back(std::make_unique<CacheEntry>());
        entry = mCacheStore.back().get();
        entry->mData.reset(new unsigned char[c]);
    } else {
        entry = mCache.front();
        mCache.erase(mCache.begin());
        if (entry->mChunk >= 0 && size_t(entry->mChunk) < mChunkSlots.size())
            mChunkSlots[size_t(entry->mChunk)] = nullptr;
    }
    mCache.push_back(entry);
    entry->mChunk = chunk;
    mChunkSlots[size_t(chunk)] = entry;
    return entry;
}

int KVArchive::ReadChunked(void* buffer, int count)
{
    const int64_t C = int64_t(mChunkSizeKB) * 1024;
    const int64_t rel = int64_t(mDataPosition) - mDataBase;
    const int64_t chunks = int64_t(mChunkSizes.size());
    if (rel < 0 || rel + count > chunks * C || !mpJobSet) {
        ConsolePrintf(0, nullptr, "KVArchive '%s': read past the data area.\n", SystemPath(mName).c_str());
        return 0;
    }
    std::lock_guard<std::mutex> bufferLock(KVArchive_SharedBufferLock);
    unsigned char* shared = KVArchive_SharedBuffer;
    if (!shared)
        return 0;
    if (mbEnciphered && !mCipher.Initialize()) {
        ConsolePrintf(0, nullptr, "KVArchive '%s': no cipher key.\n", SystemPath(mName).c_str());
        return 0;
    }

    int64_t i = rel / C;
    int64_t o = rel - i * C;
    // Each chunk the read crosses later accounts for one job, inflated or completed on the spot,
    // so the number passed to Begin must match. With C 65536, o 60000 and count 10000 the steps
    // take 5536 and 4464 bytes, giving 2.
    int touched = 0;
    for (int64_t r = count, first = C - o; r > 0; first = C) {
        r -= std::min(r, first);
        ++touched;
    }
    JobSet* jobs = mpJobSet;
    jobs->Begin(touched);

    struct PendingCopy {
        CacheEntry* entry;
        int64_t from;
        int64_t n;
        unsigned char* to;
    };
    // Only the first and last chunks of a read can be partial, so two places are enough.
    PendingCopy pending[2];
    int pendingCount = 0;
    bool prefetched = false;
    int64_t used = 0;
    int64_t remaining = count;
    auto* dest = static_cast<unsigned char*>(buffer);
    // Jobs may still be writing to cache entries or the caller's buffer, so they are waited for
    // first. The cache is then dropped because entries are registered before their inflate result
    // is known. mDataPosition stays where it was.
    auto fail = [&](bool badData) {
        jobs->Wait();
        DropCache();
        if (badData)
            ConsolePrintf(0, nullptr, "KVArchive '%s': a data chunk is damaged.\n", SystemPath(mName).c_str());
        return 0;
    };

    for (; remaining > 0; ++i, o = 0) {
        const int64_t n = std::min(remaining, C - o);
        // A cached chunk is already inflated, since a read waits for its jobs before returning.
        // The hit moves to the back of mCache, which keeps it from being reused soon.
        if (CacheEntry* cached = mChunkSlots[size_t(i)]) {
            std::memcpy(dest, cached->mData.get() + o, size_t(n));
            mCache.erase(std::find(mCache.begin(), mCache.end(), cached));
            mCache.push_back(cached);
            jobs->CompleteJob();
        } else {
            const int stored = int(mChunkSizes[size_t(i)]);
            const int at = ChunkFilePosition(int(i));
            if (!prefetched) {
                int64_t span = 0;
                for (int64_t k = i, left = (remaining + C - 1) / C; k < chunks && left > 0; ++k, --left)
                    span += mChunkSizes[size_t(k)];
                mpFile->Prefetch(at, int(std::max<int64_t>(span, 0x40000)), 1000);
                prefetched = true;
            }
            // Queued jobs still take their input from the shared buffer, so it can be filled from
            // the start again only after they finish.
            if (used + stored > kSharedBufferSize) {
                if (!jobs->Wait())
                    return fail(true);
                used = 0;
            }
            unsigned char* src = shared + used;
            const int got = mpFile->Seek(at, 0) == at ? mpFile->Read(src, stored) : 0;
            if (got != stored) {
                PlatformDebugPrintf("Failed to read from archive data file. Expecting %d bytes, got %d bytes", stored,
                                    got);
                ConsolePrintf(0, nullptr, "KVArchive '%s': a data chunk is truncated.\n", SystemPath(mName).c_str());
                return fail(false);
            }
            used += stored;
            // Only whole 8-byte blocks are deciphered: of 1003 stored bytes the first 1000 are,
            // and the last 3 are used as read.
            if (mbEnciphered)
                mCipher.DecryptBuffer(src, uint32_t(stored) & ~7u);
            // A chunk whose stored size reaches C is held unpacked and is copied directly; a
            // shorter one has to be inflated.
            if (stored >= C) {
                std::memcpy(dest, src + o, size_t(n));
                jobs->CompleteJob();
            } else if (o == 0 && n == C) {
                jobs->AddInflateJob(src, uint32_t(stored), dest, uint32_t(C));
            } else {
                CacheEntry* entry = TakeCacheEntry(int(i));
                jobs->AddInflateJob(src, uint32_t(stored), entry->mData.get(), uint32_t(C));
                if (pendingCount < 2)
                    pending[pendingCount++] = PendingCopy{entry, o, n, dest};
            }
        }
        dest += n;
        remaining -= n;
    }
    if (!jobs->Wait())
        return fail(true);
    // Partial chunks can be copied out only now, because their entries were empty until the jobs
    // finished.
    for (int k = 0; k < pendingCount; ++k)
        std::memcpy(pending[k].to, pending[k].entry->mData.get() + pending[k].from, size_t(pending[k].n));
    mDataPosition += count;
    return count;
}
