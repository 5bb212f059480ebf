/*
 * Translates SDL scancodes, key symbols and mouse buttons to Windows virtual-key codes and back.
 * VirtualKeyFromScancode is the base: it handles contiguous runs by arithmetic and looks the rest
 * up in kKeys. ScancodesForVirtualKey inverts it by running it over the scancodes once, so a
 * change to kKeys reaches both directions. Letters stay out of that stored inverse and are asked
 * from SDL on each call, because the keyboard layout can change while the program runs.
 */
#include "shell/platform/SdlVirtualKeys.h"

#include <SDL_mouse.h>

namespace {

// Several scancodes may share one virtual key, as both Ctrl keys share 0x11 in kKeys.
struct KeyEntry {
    SDL_Scancode mScancode;
    int mVirtualKey;
};

// Keys other than the letters and digits, which are ranges.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, 0x0D},       {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_BACKSPACE, 0x08},    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_SPACE, 0x20},        {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},   {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC},        {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},        {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},  {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13},        {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, 0x24},         {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E},       {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22},     {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_LEFT, 0x25},         {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_UP, 0x26},           {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},     {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_ENTER, 0x0D},     {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_0, 0x60},         {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_APPLICATION, 0x5D},  {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_SELECT, 0x29},       {SDL_SCANCODE_EXECUTE, 0x2B},
    {SDL_SCANCODE_CLEAR, 0x0C},        {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},     {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_LCTRL, 0x11},        {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_LALT, 0x12},         {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RCTRL, 0x11},        {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_RALT, 0x12},         {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_AUDIOMUTE, 0xAD},    {SDL_SCANCODE_MEDIASELECT, 0xB5},
    {SDL_SCANCODE_MAIL, 0xB4},         {SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_HOME, 0xAC},      {SDL_SCANCODE_AC_BACK, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, 0xA7},   {SDL_SCANCODE_AC_STOP, 0xA9},
    {SDL_SCANCODE_AC_REFRESH, 0xA8},   {SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
    {SDL_SCANCODE_SLEEP, 0x5F},        {SDL_SCANCODE_APP1, 0xB6},
    {SDL_SCANCODE_APP2, 0xB7},
};

// The sided modifier codes; the key messages report the generic ones.
constexpr KeyEntry kSidedModifiers[] = {
    {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1}, {SDL_SCANCODE_LCTRL, 0xA2},
    {SDL_SCANCODE_RCTRL, 0xA3},  {SDL_SCANCODE_LALT, 0xA4},   {SDL_SCANCODE_RALT, 0xA5},
};

// Virtual keys for letters equal the uppercase ASCII codes. Lowercase codes must not pass: 'a' is
// 0x61, which is keypad 1 here.
bool IsLetter(int virtualKey)
{
    return virtualKey >= 'A' && virtualKey <= 'Z';
}

} // namespace

int VirtualKeyFromScancode(SDL_Scancode scancode)
{
    // SDL numbers the letters without gaps, so SDL_SCANCODE_C gives 'A' + 2, which is 'C'. This is
    // the letter by position, whatever the layout types.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1 to 9, then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    // SDL keeps F13 to F24 apart from F1 to F12, hence two ranges, while the virtual keys run on:
    // F12 is 0x70 + 11 = 0x7B, F13 is 0x7C and F24 is 0x87.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 0x70 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return 0x7C + (scancode - SDL_SCANCODE_F13);
    // Keypad 7 gives 0x61 + 6 = 0x67. SDL places keypad 0 after 9, so it cannot join this range
    // and has its own entry in kKeys.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 0x61 + (scancode - SDL_SCANCODE_KP_1);
    for (const KeyEntry& entry : kKeys)
        if (entry.mScancode == scancode)
            return entry.mVirtualKey;
    return 0;
}

int VirtualKeyFromKeysym(const SDL_Keysym& keysym)
{
    // On a French layout the key at the Q position types "a" and is reported as 'A', where its
    // scancode alone would give 'Q'. A symbol outside a to z, such as a Cyrillic letter, falls
    // through to the position.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return 'A' + (keysym.sym - SDLK_a);
    return VirtualKeyFromScancode(keysym.scancode);
}

int ScancodesForVirtualKey(int virtualKey, SDL_Scancode out[kMaxScancodesPerKey])
{
    if (IsLetter(virtualKey)) {
        // Where the layout puts the letter; by position before SDL knows a layout.
        SDL_Scancode scancode = SDL_GetScancodeFromKey(SDLK_a + (virtualKey - 'A'));
        // SDL also finds nothing when the layout has no such letter; the position then matches the
        // fallback in VirtualKeyFromKeysym.
        if (scancode == SDL_SCANCODE_UNKNOWN)
            scancode = SDL_Scancode(SDL_SCANCODE_A + (virtualKey - 'A'));
        out[0] = scancode;
        return 1;
    }
    // Keeps the index inside the 256 entries of the tables below.
    if (virtualKey <= 0 || virtualKey > 0xFF)
        return 0;
    // Every other key by position: the inverse of the message table, built once.
    struct Inverse {
        // Key 0x11 holds left and right Ctrl, and 0x0D holds Return and keypad Enter.
        SDL_Scancode mScancodes[0x100][kMaxScancodesPerKey] = {};
        int mCounts[0x100] = {};
        Inverse()
        {
            // Scancodes are visited in ascending order, so the lowest ones take the slots and any
            // beyond kMaxScancodesPerKey are dropped.
            for (int code = SDL_SCANCODE_UNKNOWN + 1; code < SDL_NUM_SCANCODES; ++code) {
                const int key = VirtualKeyFromScancode(SDL_Scancode(code));
                if (key > 0 && !IsLetter(key) && mCounts[key] < kMaxScancodesPerKey)
                    mScancodes[key][mCounts[key]++] = SDL_Scancode(code);
            }
            // VirtualKeyFromScancode reports only the generic codes, so the sided ones are added
            // by hand. Their slots are still empty, since kKeys uses none of 0xA0 to 0xA5; an
            // entry added here needs a free slot, as this loop does not test the count.
            for (const KeyEntry& entry : kSidedModifiers)
                mScancodes[entry.mVirtualKey][mCounts[entry.mVirtualKey]++] = entry.mScancode;
        }
    };
    // Built on the first call that gets this far and constant afterwards; the language makes that
    // first construction happen once even with several threads.
    static const Inverse kInverse;
    for (int i = 0; i < kInverse.mCounts[virtualKey]; ++i)
        out[i] = kInverse.mScancodes[virtualKey][i];
    // A code without a key, such as a mouse button's, gives 0 and leaves out untouched.
    return kInverse.mCounts[virtualKey];
}

int VirtualKeyFromMouseButton(int button)
{
    // The orders differ, so arithmetic will not do: SDL counts left 1, middle 2, right 3, while
    // Windows has right 2 and middle 4, and uses 3 for no button.
    switch (button) {
    case SDL_BUTTON_LEFT: return 0x01;
    case SDL_BUTTON_RIGHT: return 0x02;
    case SDL_BUTTON_MIDDLE: return 0x04;
    case SDL_BUTTON_X1: return 0x05;
    case SDL_BUTTON_X2: return 0x06;
    default: return 0;
    }
}

int MouseButtonForVirtualKey(int virtualKey)
{
    // Tries SDL's buttons 1 to 5 against the switch above, so the two directions cannot disagree.
    // 0 is not an SDL button and can stand for no match.
    for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button)
        if (VirtualKeyFromMouseButton(button) == virtualKey)
            return button;
    return 0;
}
