#pragma once

#include <cstdint>

// What a device call answers. Negative codes are failures; eResultFalse is a
// success that means "not yet" or "no" (a query whose data is not ready).
enum GfxResult : int32_t {
    eResultOk = 0,
    eResultFalse = 1,
    // The device was lost (present, reset); draws still answer eResultOk
    // while lost and do nothing.
    eResultDeviceLost = -1,
    // The device can be reset now (TestCooperativeLevel after a loss).
    eResultDeviceNotReset = -2,
    // An allocation failed; the caller may free memory and retry.
    eResultOutOfVideoMemory = -3,
    eResultOutOfMemory = -4,
    // The adapter cannot do it (a format, a multisample type, a device).
    eResultNotAvailable = -5,
    // Bad arguments or a call out of order; nothing changed.
    eResultInvalidCall = -6,
};

constexpr bool GfxSucceeded(GfxResult result)
{
    return result >= 0;
}

constexpr bool GfxFailed(GfxResult result)
{
    return result < 0;
}

// "Ok", "DeviceLost", ...: the name without its prefix, for traces and logs.
const char* GfxResultName(GfxResult result);
