#pragma once

#include <chrono>
#include <cstdint>

// Paces presents by the clock where the driver cannot wait for the display's
// refresh itself (an X server without vertical sync refuses the swap
// interval): each present waits until one refresh period after the one
// before it. A late frame is presented at once and does not make the next
// ones hurry.
class GLPresentPacer {
public:
    using Clock = std::chrono::steady_clock;

    // Paces at `refreshHz`; 0 (a display that does not say) is 60.
    void Start(uint32_t refreshHz);
    void Stop() { mbOn = false; }
    bool IsOn() const { return mbOn; }
    Clock::duration GetPeriod() const { return mPeriod; }
    // When the present asked for at `now` may happen: `now` itself when
    // pacing is off, the first present, or a late one.
    Clock::time_point Due(Clock::time_point now);

private:
    bool mbOn = false;
    Clock::duration mPeriod{};
    Clock::time_point mNext{};
};
