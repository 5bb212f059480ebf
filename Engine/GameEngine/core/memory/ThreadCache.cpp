/*
 * Keeps a linked list of the threads that own block caches and lets one thread empty the caches of
 * the others. Attach links the calling thread in and arranges for OnThreadExit to unlink it. Flush
 * works in phases under the registry mutex: block the owners, force a barrier, wait until they
 * have left their operations, return the blocks, run the callback, unblock. An owner's Enter sets
 * mBusy and then reads mBlocked, while Flush sets mBlocked and then reads mBusy, so at least one
 * side sees the other.
 */
#include "core/memory/ThreadCache.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "core/memory/BlockPool.h"
#include "core/memory/StringAllocator.h"
#include "core/thread/CpuRelax.h"

constinit thread_local ThreadCache ThreadCache::tLocal;

namespace {

// Guards the list of registered threads; held for a whole flush.
constinit std::mutex sRegistryMutex;
constinit ThreadCache* sFirstCache = nullptr;

std::once_flag sSetupOnce;
pthread_key_t sExitKey;
bool sUsable = false;

// Makes every running thread of the process execute a full barrier, which is
// what lets the owners' side get away without one.
void HeavyBarrier()
{
#if !VELMORA_THREAD_CACHE_STRICT
    syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
}

bool RegisterBarrier()
{
#if VELMORA_THREAD_CACHE_STRICT
    return true;
#else
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#endif
}

} // namespace

ThreadCache* ThreadCache::Attach()
{
    ThreadCache& self = tLocal;
    if (self.mbAttached)
        return &self;
    if (self.mbExited)
        return nullptr;
    // Runs once per process, so a failed setup turns caching off for good and later Attach calls
    // give null.
    std::call_once(sSetupOnce,
                   [] { sUsable = RegisterBarrier() && pthread_key_create(&sExitKey, &OnThreadExit) == 0; });
    if (!sUsable)
        return nullptr;
    std::lock_guard<std::mutex> guard(sRegistryMutex);
    // The key's destructor runs just for threads holding a non-null value, so this is what ties
    // OnThreadExit to the thread. Done before linking, so a failure leaves nothing to undo.
    if (pthread_setspecific(sExitKey, &self) != 0)
        return nullptr;
    self.mpPrev = nullptr;
    self.mpNext = sFirstCache;
    if (sFirstCache)
        sFirstCache->mpPrev = &self;
    sFirstCache = &self;
    self.mbAttached = true;
    self.mBlocked.store(0, std::memory_order_release);
    return &self;
}

void ThreadCache::OnThreadExit(void* cache)
{
    auto* self = static_cast<ThreadCache*>(cache);
    std::lock_guard<std::mutex> guard(sRegistryMutex);
    // Frees made later in the thread's exit go straight to the pools.
    self->mBlocked.store(1, std::memory_order_relaxed);
    self->ReturnAll(ePools | eStrings, nullptr);
    (self->mpPrev ? self->mpPrev->mpNext : sFirstCache) = self->mpNext;
    if (self->mpNext)
        self->mpNext->mpPrev = self->mpPrev;
    self->mbAttached = false;
    // Keeps Attach from registering a thread whose exit handler has already run.
    self->mbExited = true;
}

void ThreadCache::ReturnAll(unsigned what, const BlockPool* pool)
{
    if (what & ePools) {
        for (PoolCacheEntry& entry : mPools) {
            BlockPool* owner = entry.mpPool.load(std::memory_order_relaxed);
            if (owner && (!pool || owner == pool))
                owner->ReturnCache(entry);
        }
    }
    if (what & eStrings)
        StringAllocator::ReturnCache(*this);
}

void ThreadCache::Flush(unsigned what, const BlockPool* pool, const std::function<void()>& then)
{
    std::lock_guard<std::mutex> guard(sRegistryMutex);
    bool others = false;
    for (ThreadCache* c = sFirstCache; c; c = c->mpNext) {
        c->mBlocked.store(1, std::memory_order_seq_cst);
        others = others || c != &tLocal;
    }
    if (others)
        HeavyBarrier();
    // The list includes the caller's own cache once attached, so calling Flush between its Enter
    // and Leave would wait on itself forever.
    for (ThreadCache* c = sFirstCache; c; c = c->mpNext) {
        // An owner inside an operation finishes it in a few instructions, or
        // after one lock and perhaps one chunk allocation.
        for (int spins = 0; c->mBusy.load(std::memory_order_seq_cst) != 0; ++spins) {
            if (spins < 1000)
                CpuRelax();
            else
                sched_yield();
        }
    }
    for (ThreadCache* c = sFirstCache; c; c = c->mpNext)
        c->ReturnAll(what, pool);
    // The registry mutex is held and is not recursive, so the callback must not call Flush or
    // ForEach.
    if (then)
        then();
    for (ThreadCache* c = sFirstCache; c; c = c->mpNext)
        c->mBlocked.store(0, std::memory_order_release);
}

void ThreadCache::ForEach(const std::function<void(const ThreadCache&)>& visit, const std::function<void()>& then)
{
    std::lock_guard<std::mutex> guard(sRegistryMutex);
    for (const ThreadCache* c = sFirstCache; c; c = c->mpNext)
        visit(*c);
    if (then)
        then();
}
