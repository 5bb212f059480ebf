/*
 * Maps each result code to a string literal for logs, so the caller frees nothing.
 */
#include "Platform/gfx/GfxResult.h"

const char* GfxResultName(GfxResult result)
{
    switch (result) {
    case eResultOk: return "Ok";
    case eResultFalse: return "False";
    case eResultDeviceLost: return "DeviceLost";
    case eResultDeviceNotReset: return "DeviceNotReset";
    case eResultOutOfVideoMemory: return "OutOfVideoMemory";
    case eResultOutOfMemory: return "OutOfMemory";
    case eResultNotAvailable: return "NotAvailable";
    case eResultInvalidCall: return "InvalidCall";
    }
    // Reached only by a value that is none of the listed codes.
    return "?";
}
