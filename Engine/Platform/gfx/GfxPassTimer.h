#pragma once

// Times the device's own work (not the caller's) in named sections of a
// frame: each Mark ends the running section and starts the next, so a frame
// is cut into back-to-back sections that add up to all of its device work.
// A device that cannot time has none (GfxDevice::GetPassTimer answers null);
// the callers mark their passes only when there is one. Results are read a
// frame or more late, so timing never waits for the device within a frame.
// Main thread only.
class GfxPassTimer {
public:
    virtual ~GfxPassTimer() = default;
    // `name` must outlive the timer (a literal or a table's text); `detail`
    // tells apart sections of one name (a pass index), -1 for none. Null
    // ends the running section without starting one.
    virtual void Mark(const char* name, int detail = -1) = 0;
};
