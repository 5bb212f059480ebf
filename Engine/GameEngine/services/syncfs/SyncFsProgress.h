#pragma once

#include <atomic>
#include <cstdint>

#include "core/text/String.h"

// The progress of a download pass and the engine-wide cancel request.
// Transfers report through plain functions (libcurl's progress signature,
// no context), so the pass's state is one per process: one job runs at a
// time, on the worker.
namespace SyncFs {

// Set by the main thread; every progress report of a transfer reads it and
// a set request aborts the transfer. The flag itself is the transfers'
// cancel flag (HttpFetch::SetCancelFlag): setting it wakes them at once.
void SetCancelRequest(bool cancel);
bool IsCancelRequested();
const std::atomic<bool>* GetCancelFlag();

// Spaces the posts of one pass: at most one per interval, the first at once.
class ProgressThrottle {
public:
    static constexpr double kIntervalSeconds = 0.1;

    // True when a value made at `now` (seconds) is to be posted.
    bool ShouldPost(double now);
    void Reset() { mbPosted = false; }

private:
    bool mbPosted = false;
    double mLastPost = 0.0;
};

// The fraction of a pass: 1 when there is nothing to count, never above 1.
double ProgressFraction(uint64_t done, uint64_t total);

// Worker, around one download pass. An empty name posts nothing. Content
// already at hand counts as done, so a pass that completes ends at 1.
void BeginProgress(const String& callbackName, uint64_t totalBytes);
void AddProgressDone(uint64_t bytes);
// Posts the last value the throttle held back, and after a completed pass
// that posted anything, its final fraction.
void EndProgress(bool completed);

// The transfers' progress functions: posting the fraction (throttled) and
// answering the cancel request, or answering it alone.
int ReportProgress(void* clientData, double dlTotal, double dlNow, double ulTotal, double ulNow);
int CheckCancel(void* clientData, double dlTotal, double dlNow, double ulTotal, double ulNow);

} // namespace SyncFs
