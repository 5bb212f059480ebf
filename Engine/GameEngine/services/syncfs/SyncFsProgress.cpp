/*
 * Turns the byte counts of transfers into fractions queued for a script callback, and carries the
 * cancel request to the transfers. BeginProgress resets the pass, ReportProgress adds a transfer's
 * running count to the bytes already done, AddProgressDone raises that sum, and EndProgress sends
 * what is still owed and forgets the name. The pass state has no lock, so these calls belong on
 * one thread; the cancel flag is atomic and may be set from another.
 */
#include "services/syncfs/SyncFsProgress.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "meta/GetMetaClassDescription.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "services/http/HttpFetch.h"

namespace SyncFs {
namespace {

std::atomic<bool> sCancelRequest{false};

// The running pass; touched by the job's thread only.
struct PassState {
    String mCallbackName;
    uint64_t mDone = 0;
    uint64_t mTotal = 0;
    ProgressThrottle mThrottle;
    bool mbHeldBack = false;
    double mHeldBackFraction = 0.0;
    bool mbAnyPosted = false;
    double mLastPosted = 0.0;
};

PassState& Pass()
{
    static PassState state;
    return state;
}

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Post(const String& name, double fraction)
{
    auto* callback = new QueuedScriptCallback(name);
    const String text(fraction);
    callback->AddArgument(&text, GetMetaClassDescription<String>());
    ScriptCallbackQueue::Post(callback);
}

} // namespace

void SetCancelRequest(bool cancel)
{
    sCancelRequest.store(cancel, std::memory_order_release);
    // The store comes first: a transfer woken before it could read the old value and go back to
    // waiting.
    if (cancel)
        HttpFetch::WakeAll();
}

const std::atomic<bool>* GetCancelFlag()
{
    return &sCancelRequest;
}

bool IsCancelRequested()
{
    return sCancelRequest.load(std::memory_order_acquire);
}

bool ProgressThrottle::ShouldPost(double now)
{
    // A refused value leaves mLastPost alone, so the interval runs from the last post: after one
    // at 5.00, 5.05 is refused and 5.12 passes.
    if (mbPosted && now - mLastPost < kIntervalSeconds)
        return false;
    mbPosted = true;
    mLastPost = now;
    return true;
}

double ProgressFraction(uint64_t done, uint64_t total)
{
    if (total == 0)
        return 1.0;
    return std::min(1.0, double(done) / double(total));
}

void BeginProgress(const String& callbackName, uint64_t totalBytes)
{
    PassState& pass = Pass();
    pass.mCallbackName = callbackName;
    pass.mDone = 0;
    pass.mTotal = totalBytes;
    pass.mThrottle.Reset();
    pass.mbHeldBack = false;
    pass.mbAnyPosted = false;
}

void AddProgressDone(uint64_t bytes)
{
    Pass().mDone += bytes;
}

void EndProgress(bool completed)
{
    PassState& pass = Pass();
    if (!pass.mCallbackName.empty()) {
        if (pass.mbHeldBack) {
            Post(pass.mCallbackName, pass.mHeldBackFraction);
            pass.mLastPosted = pass.mHeldBackFraction;
        }
        const double final = ProgressFraction(pass.mDone, pass.mTotal);
        // With 0.97 posted last and 100 of 100 bytes done, 1.0 still goes out; a final value the
        // script already has is not repeated.
        if (completed && pass.mbAnyPosted && final != pass.mLastPosted)
            Post(pass.mCallbackName, final);
    }
    pass.mbHeldBack = false;
    pass.mCallbackName.clear();
}

int ReportProgress(void*, double, double dlNow, double, double)
{
    PassState& pass = Pass();
    if (!pass.mCallbackName.empty()) {
        // Converting a negative double to an unsigned type is undefined, so such a count becomes
        // 0.
        const uint64_t now = dlNow > 0.0 ? uint64_t(dlNow) : 0;
        const double fraction = ProgressFraction(pass.mDone + now, pass.mTotal);
        // A transfer reports many times a second, moving or not: the script
        // hears of a change, at most once an interval.
        if (pass.mbAnyPosted && fraction == pass.mLastPosted) {
            // The script already has this value, so an older one held back must not follow it.
            pass.mbHeldBack = false;
        } else if (pass.mThrottle.ShouldPost(NowSeconds())) {
            Post(pass.mCallbackName, fraction);
            pass.mbAnyPosted = true;
            pass.mLastPosted = fraction;
            pass.mbHeldBack = false;
        } else {
            pass.mbHeldBack = true;
            pass.mHeldBackFraction = fraction;
        }
    }
    return IsCancelRequested() ? 1 : 0;
}

int CheckCancel(void*, double, double, double, double)
{
    return IsCancelRequested() ? 1 : 0;
}

} // namespace SyncFs
