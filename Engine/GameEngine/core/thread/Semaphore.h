#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A counting semaphore with a maximum count of 65535.
class Semaphore {
public:
    static constexpr uint32_t kMaxCount = 0xFFFF;

    explicit Semaphore(uint32_t initialCount = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one count, waiting without time-out.
    void Wait();
    // Takes one count only when one is there now.
    bool TryWait();
    // Adds count; refused (nothing added) when it would pass the maximum.
    bool Release(uint32_t count = 1);
    uint32_t GetCount() const;

private:
    mutable std::mutex mLock;
    std::condition_variable mAvailable;
    uint32_t mCount;
};
