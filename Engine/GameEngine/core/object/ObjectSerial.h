#pragma once

#include <atomic>
#include <cstdint>

// A number no other object of the process has had, for caches that remember
// which object they were worked out for: an address can be reused by a later
// object, a serial never is. A copy is a new object and draws its own; an
// assignment changes what the object holds, so it draws a new one too.
// Never 0, so 0 can stand for "none".
class ObjectSerial {
public:
    ObjectSerial() : mValue(Next()) {}
    ObjectSerial(const ObjectSerial&) : mValue(Next()) {}
    ObjectSerial& operator=(const ObjectSerial&)
    {
        mValue = Next();
        return *this;
    }

    uint64_t Get() const { return mValue; }

private:
    static uint64_t Next()
    {
        static std::atomic<uint64_t> sLast{0};
        return sLast.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    uint64_t mValue;
};
