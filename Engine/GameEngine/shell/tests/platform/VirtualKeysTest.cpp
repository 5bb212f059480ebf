/*
 * Checks the tables that connect virtual keys with the engine's input codes on one side and with
 * SDL's scancodes, key symbols and mouse buttons on the other. The first test walks all 256 key
 * values in both directions against an expectation built from ranges plus a few exceptions. The
 * others check how SDL input becomes a virtual key and how a virtual key leads back to each
 * scancode that can produce it. In these tables 0 means that there is no counterpart.
 */
#include <gtest/gtest.h>

#include <set>

#include <SDL_mouse.h>

#include "shell/platform/SdlVirtualKeys.h"
#include "shell/platform/VirtualKeys.h"

namespace {

// The keys known both ways, written out as ranges of the published table.
std::set<int> TwoWayKeys()
{
    // Single keys that fall in none of the ranges added below.
    std::set<int> keys{0x08, 0x09, 0x0C, 0x0D, 0x1B, 0x2A, 0x90, 0x91};
    // Both ends are included, so add(0x70, 0x7B) enters twelve keys.
    auto add = [&keys](int first, int last) {
        for (int k = first; k <= last; ++k)
            keys.insert(k);
    };
    add(0x10, 0x14);
    add(0x20, 0x28);
    add(0x2C, 0x39);
    add(0x41, 0x5A);
    add(0x60, 0x69);
    add(0x70, 0x7B);
    add(0xA0, 0xB7);
    add(0xBA, 0xC0);
    add(0xDB, 0xDE);
    return keys;
}

} // namespace

TEST(VirtualKeysTest, EveryKeyCodeBothWays)
{
    const std::set<int> twoWay = TwoWayKeys();
    for (int key = 0; key <= 0xFF; ++key) {
        // A two-way key is its own input code. The rest give 0 unless one of the exceptions below
        // applies.
        int toCode = twoWay.count(key) ? key : 0;
        // Known in one direction: these keys have a code, but the code does not lead back to them,
        // since they are not in the two-way set.
        if (key == 0x5B || key == 0x5C || key == 0x5D)
            toCode = key;
        // Shares its code with key 0xC0, which is two-way, so the way back gives 0xC0 and 0xDF is
        // lost.
        if (key == 0xDF)
            toCode = 0xC0;
        // Mouse buttons get codes above the key range. Key 0x01 becomes 0x300, while 0x01 taken as
        // an input code gives 0.
        if (key == 0x01)
            toCode = 0x300;
        if (key == 0x02)
            toCode = 0x301;
        if (key == 0x04)
            toCode = 0x302;
        EXPECT_EQ(VirtualKeyToInputCode(key), toCode) << std::hex << key;
        EXPECT_EQ(InputCodeToVirtualKey(key), twoWay.count(key) ? key : 0) << std::hex << key;
    }
    EXPECT_EQ(InputCodeToVirtualKey(0x300), 0x01);
    EXPECT_EQ(InputCodeToVirtualKey(0x301), 0x02);
    EXPECT_EQ(InputCodeToVirtualKey(0x302), 0x04);
    // Values just outside the valid blocks: 0x100 follows the keys, and 0x2FF and 0x303 enclose
    // the three mouse codes.
    for (int code : {-1, 0x100, 0x2FF, 0x303, 0x3FF, 0x7FFFFFFF})
        EXPECT_EQ(InputCodeToVirtualKey(code), 0) << code;
    // 0x300 is valid as an input code but not as a key, so this direction refuses it.
    for (int key : {-1, 0x100, 0x300})
        EXPECT_EQ(VirtualKeyToInputCode(key), 0) << key;
    // The script function asks with the code of 0xDF, and the platform hears 0xC0.
    EXPECT_EQ(InputCodeToVirtualKey(VirtualKeyToInputCode(0xDF)), 0xC0);
}

TEST(VirtualKeysTest, SdlKeysMapToTheirVirtualKeys)
{
    // Both Shift, Ctrl and Alt sides report the general key, such as 0x10 for left Shift, and the
    // two Enter keys share 0x0D. A 0 marks scancodes without a virtual key.
    struct Case {
        SDL_Scancode mScancode;
        int mVirtualKey;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_F1, 0x70},
        {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_F13, 0x7C},
        {SDL_SCANCODE_F24, 0x87},
        {SDL_SCANCODE_KP_1, 0x61},
        {SDL_SCANCODE_KP_0, 0x60},
        {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_RETURN, 0x0D},
        {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_LSHIFT, 0x10},
        {SDL_SCANCODE_RCTRL, 0x11},
        {SDL_SCANCODE_LALT, 0x12},
        {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_APPLICATION, 0x5D},
        {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_APOSTROPHE, 0xDE},
        {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_KP_EQUALSAS400, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromScancode(c.mScancode), c.mVirtualKey) << SDL_GetScancodeName(c.mScancode);

    // Letters follow the layout: the key that types "q" is VK 'Q' wherever it sits.
    SDL_Keysym azertyA{};
    // As on an AZERTY keyboard, the key in the Q position types "a". The symbol wins over the
    // position for letters.
    azertyA.scancode = SDL_SCANCODE_Q;
    azertyA.sym = SDLK_a;
    EXPECT_EQ(VirtualKeyFromKeysym(azertyA), 'A');
    SDL_Keysym digit{};
    digit.scancode = SDL_SCANCODE_1;
    // The symbol is no letter here, so the position decides and the key stays '1'.
    digit.sym = SDLK_AMPERSAND;
    EXPECT_EQ(VirtualKeyFromKeysym(digit), '1');
}

TEST(VirtualKeysTest, StateQueriesFindEveryScancodeOfAKey)
{
    // Must have room for kMaxScancodesPerKey entries. The returned count says how many were
    // filled; anything after that is not to be read.
    SDL_Scancode out[kMaxScancodesPerKey];
    ASSERT_EQ(ScancodesForVirtualKey(0x10, out), 2);
    // Compared as sets because the order of the scancodes is not part of what is promised.
    EXPECT_EQ(std::set<int>(out, out + 2), (std::set<int>{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}));
    // A query may name one side: 0xA1 finds right Shift alone, although key messages report 0x10
    // for it.
    ASSERT_EQ(ScancodesForVirtualKey(0xA1, out), 1);
    EXPECT_EQ(out[0], SDL_SCANCODE_RSHIFT);
    ASSERT_EQ(ScancodesForVirtualKey(0x0D, out), 2);
    EXPECT_EQ(std::set<int>(out, out + 2), (std::set<int>{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}));
    ASSERT_EQ(ScancodesForVirtualKey('Q', out), 1);
    EXPECT_EQ(out[0], SDL_SCANCODE_Q);
    EXPECT_EQ(ScancodesForVirtualKey(0, out), 0);
    EXPECT_EQ(ScancodesForVirtualKey(0x300, out), 0);
    // Every key a message reports can be asked for again.
    for (int code = SDL_SCANCODE_UNKNOWN + 1; code < SDL_NUM_SCANCODES; ++code) {
        const int key = VirtualKeyFromScancode(SDL_Scancode(code));
        // Letters are left out because they follow the layout, so a scancode need not come back
        // for them. Scancodes without a key have nothing to ask for.
        if (key == 0 || (key >= 'A' && key <= 'Z'))
            continue;
        const int count = ScancodesForVirtualKey(key, out);
        EXPECT_TRUE(std::set<int>(out, out + count).count(code)) << SDL_GetScancodeName(SDL_Scancode(code));
    }

    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_LEFT), 0x01);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_RIGHT), 0x02);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_MIDDLE), 0x04);
    EXPECT_EQ(MouseButtonForVirtualKey(0x04), SDL_BUTTON_MIDDLE);
    // SDL numbers its buttons from 1, so 0 can stand for a key that is no mouse button.
    EXPECT_EQ(MouseButtonForVirtualKey(0x41), 0);
}
