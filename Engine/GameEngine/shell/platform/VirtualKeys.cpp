/*
 * Translates between Windows virtual-key codes and engine input codes without keeping state. Mouse
 * buttons and special cases are settled first in each switch; other codes pass through unchanged
 * if the shared range table holds them, else they become 0.
 */
#include "shell/platform/VirtualKeys.h"

namespace {

struct Range {
    int mFirst;
    int mLast;
};

// The keys that map to themselves both ways.
constexpr Range kTwoWay[] = {
    {0x08, 0x09}, {0x0C, 0x0D}, {0x10, 0x14}, {0x1B, 0x1B}, {0x20, 0x28}, {0x2A, 0x2A}, {0x2C, 0x39},
    {0x41, 0x5A}, {0x60, 0x69}, {0x70, 0x7B}, {0x90, 0x91}, {0xA0, 0xB7}, {0xBA, 0xC0}, {0xDB, 0xDE},
};

// Both ends of a range count, so 0x5A passes and 0x5B does not.
bool IsTwoWay(int code)
{
    for (const Range& range : kTwoWay)
        if (code >= range.mFirst && code <= range.mLast)
            return true;
    return false;
}

} // namespace

int VirtualKeyToInputCode(int virtualKey)
{
    switch (virtualKey) {
    case kVirtualKeyLeftButton: return kInputCodeLeftButton;
    case kVirtualKeyRightButton: return kInputCodeRightButton;
    case kVirtualKeyMiddleButton: return kInputCodeMiddleButton;
    case 0x5B:
    case 0x5C:
    case 0x5D: return virtualKey;
    // 0xC0 comes back as 0xC0, so 0xDF does not survive a round trip.
    case 0xDF: return 0xC0;
    default: return IsTwoWay(virtualKey) ? virtualKey : 0;
    }
}

int InputCodeToVirtualKey(int inputCode)
{
    switch (inputCode) {
    case kInputCodeLeftButton: return kVirtualKeyLeftButton;
    case kInputCodeRightButton: return kVirtualKeyRightButton;
    case kInputCodeMiddleButton: return kVirtualKeyMiddleButton;
    // Raw mouse codes such as 0x01 are outside the table and give 0.
    default: return IsTwoWay(inputCode) ? inputCode : 0;
    }
}
