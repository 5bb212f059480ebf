/*
 * Holds the armed faults that the write path asks about before it acts. Open, flush, read-back and
 * rename faults are one-shot atomic flags, cleared by the Consume call that reports them. The
 * write budget and the kill countdown are counters under gMutex, and gAnyArmed mirrors whether
 * either is active, so that ConsumeWrite and CountStep skip the lock when neither is. A spent
 * write budget stays in force until it is replaced or Reset.
 */
#include "Platform/os/PosixFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace PosixFaults {
namespace {
std::mutex gMutex;
// Negative means no limit; 0 is an armed budget that is used up, so the next non-empty write
// fails.
int64_t gWriteBudget = -1;
int gWriteError = ENOSPC;
int64_t gKillCountdown = -1;
std::atomic<bool> gAnyArmed{false};
// Counts the bytes ConsumeWrite grants, armed or not; Reset leaves it alone.
std::atomic<int64_t> gBytesWritten{0};
std::atomic<bool> gFailOpen{false};
std::atomic<bool> gFailFsync{false};
std::atomic<bool> gDamageReadBack{false};
std::atomic<bool> gFailRename{false};

void UpdateArmed()
{
    // Called with gMutex held. The one-shot flags are left out because their Consume functions
    // read them directly.
    gAnyArmed = gWriteBudget >= 0 || gKillCountdown >= 0;
}
} // namespace

void Arm(Step step, int64_t bytes)
{
    std::lock_guard<std::mutex> lock(gMutex);
    switch (step) {
    case eOpen: gFailOpen = true; break;
    case eShortWrite:
    case eWriteError:
    case eNoSpace:
        // The three write faults share one budget, so arming one replaces another.
        gWriteBudget = bytes;
        gWriteError = step == eShortWrite ? 0 : step == eWriteError ? EIO : ENOSPC;
        break;
    case eFsync: gFailFsync = true; break;
    case eReadBack: gDamageReadBack = true; break;
    case eRename: gFailRename = true; break;
    case eKill: gKillCountdown = bytes; break;
    }
    UpdateArmed();
}

bool ArmFromText(const char* text)
{
    if (!text)
        return false;
    static const struct {
        const char* name;
        Step step;
        bool counted;
    } kSteps[] = {
        {"open", eOpen, false},
        {"short-write", eShortWrite, true},
        {"write-error", eWriteError, true},
        {"no-space", eNoSpace, true},
        {"fsync", eFsync, false},
        {"read-back", eReadBack, false},
        {"rename", eRename, false},
        {"kill", eKill, true},
    };
    const std::string value(text);
    const size_t colon = value.find(':');
    const std::string name = value.substr(0, colon);
    for (const auto& s : kSteps) {
        // The colon must match the kind of step: "open:3" and a bare "kill" are both refused.
        if (name != s.name || s.counted != (colon != std::string::npos))
            continue;
        int64_t count = 0;
        if (s.counted) {
            const std::string digits = value.substr(colon + 1);
            // Digits only, so signs and spaces are refused; 15 digits at most keep the value well
            // inside 64 bits.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 15)
                return false;
            count = std::strtoll(digits.c_str(), nullptr, 10);
        }
        Arm(s.step, count);
        return true;
    }
    return false;
}

void FailWritesAfter(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gWriteBudget = bytes < 0 ? -1 : bytes;
    gWriteError = ENOSPC;
    UpdateArmed();
}

void FailNextRename()
{
    gFailRename = true;
}

void Reset()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gWriteBudget = -1;
    gKillCountdown = -1;
    gFailOpen = false;
    gFailFsync = false;
    gDamageReadBack = false;
    gFailRename = false;
    UpdateArmed();
}

int64_t GetBytesWritten()
{
    return gBytesWritten.load();
}

bool ConsumeWrite(int64_t bytes, int64_t* allowed, int* error)
{
    *allowed = bytes;
    *error = 0;
    if (!gAnyArmed.load(std::memory_order_relaxed)) {
        gBytesWritten.fetch_add(bytes, std::memory_order_relaxed);
        return true;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    // With a budget of 10, a write of 6 passes and leaves 4; a second write of 6 is then allowed 4
    // bytes and answers false.
    if (gWriteBudget < 0 || bytes <= gWriteBudget) {
        if (gWriteBudget >= 0)
            gWriteBudget -= bytes;
        gBytesWritten.fetch_add(bytes, std::memory_order_relaxed);
        return true;
    }
    gBytesWritten.fetch_add(gWriteBudget, std::memory_order_relaxed);
    *allowed = gWriteBudget;
    *error = gWriteError;
    // Zero rather than -1 keeps the fault armed, so later writes are allowed nothing.
    gWriteBudget = 0;
    return false;
}

bool ConsumeOpenFailure()
{
    // Reading and clearing in one step means that only one of several threads gets the failure.
    return gFailOpen.exchange(false);
}

bool ConsumeFsyncFailure()
{
    return gFailFsync.exchange(false);
}

bool ConsumeReadBackDamage()
{
    return gDamageReadBack.exchange(false);
}

bool ConsumeRenameFailure()
{
    return gFailRename.exchange(false);
}

void CountStep()
{
    if (!gAnyArmed.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gKillCountdown < 0)
        return;
    // SIGKILL cannot be caught, so no destructor or cleanup code runs. An armed count of 0 kills
    // at the next step.
    if (gKillCountdown-- == 0)
        ::kill(::getpid(), SIGKILL);
}

} // namespace PosixFaults
