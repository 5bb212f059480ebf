#pragma once

// The engine input code of a keyboard key is its Windows virtual-key code; the
// three mouse buttons have codes of their own. 0 means "no key".
enum : int {
    kVirtualKeyLeftButton = 0x01,
    kVirtualKeyRightButton = 0x02,
    kVirtualKeyMiddleButton = 0x04,
    kInputCodeLeftButton = 0x300,
    kInputCodeRightButton = 0x301,
    kInputCodeMiddleButton = 0x302,
};

// Virtual key -> engine input code. Keys the engine does not know (among them
// the numeric-pad operator keys and F13 to F24) give 0; the Windows keys and
// the application key map to themselves, and 0xDF to 0xC0, one way only.
int VirtualKeyToInputCode(int virtualKey);

// Engine input code -> virtual key; 0 for every code the other direction
// does not produce both ways.
int InputCodeToVirtualKey(int inputCode);
