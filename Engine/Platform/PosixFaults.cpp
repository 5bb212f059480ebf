/*
 * Holds process-wide switches that make writes and renames fail on demand: the arming calls set
 * them, and the Consume calls use them up as the file layer works.
 */
#include "Platform/PosixFaults.h"

#include <atomic>
#include <mutex>

namespace PosixFaults {
namespace {
std::mutex gMutex;
int64_t gWriteBudget = -1;
std::atomic<bool> gArmed{false};
std::atomic<bool> gFailRename{false};
} // namespace

void FailWritesAfter(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gWriteBudget = bytes;
    gArmed = bytes >= 0;
}

void FailNextRename()
{
    gFailRename = true;
}

void Reset()
{
    FailWritesAfter(-1);
    gFailRename = false;
}

bool ConsumeWrite(int64_t bytes, int64_t* allowed)
{
    *allowed = bytes;
    if (!gArmed.load(std::memory_order_relaxed))
        return true;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gWriteBudget < 0)
        return true;
    if (bytes <= gWriteBudget) {
        gWriteBudget -= bytes;
        return true;
    }
    *allowed = gWriteBudget;
    // The failing write still gets the rest: with 10 bytes left, a 16-byte write is allowed 10,
    // and later ones 0.
    gWriteBudget = 0;
    return false;
}

bool ConsumeRenameFailure()
{
    return gFailRename.exchange(false);
}

} // namespace PosixFaults
