#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A manual-reset event, created unset: once set it stays set (and releases
// every waiter) until Reset.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Does not consume the set state.
    bool IsSet() const;
    void Wait();
    // False when the time-out passed first.
    bool WaitFor(uint32_t timeoutMs);

private:
    mutable std::mutex mLock;
    std::condition_variable mChanged;
    bool mbSet = false;
};
