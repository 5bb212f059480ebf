#pragma once

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

// SDL keys <-> Windows virtual-key codes, the codes scripts see. Letters
// follow the keyboard layout (the key that types "a" is VK 'A'); every other
// key, the digits included, goes by its position, as Windows virtual keys do.

// The virtual key a key message reports: the modifiers as their generic
// codes (VK_SHIFT, VK_CONTROL, VK_MENU), 0 for keys Windows has no code for.
int VirtualKeyFromScancode(SDL_Scancode scancode);
// Same, with the letters taken from the layout.
int VirtualKeyFromKeysym(const SDL_Keysym& keysym);

// The scancodes whose state makes a virtual key down: the generic modifier
// codes have both sides, the sided codes (0xA0 to 0xA5) one. Returns how many
// were written to out (at most kMaxScancodesPerKey).
constexpr int kMaxScancodesPerKey = 2;
int ScancodesForVirtualKey(int virtualKey, SDL_Scancode out[kMaxScancodesPerKey]);

// SDL mouse button (SDL_BUTTON_LEFT, ...) <-> virtual key (1, 2, 4, 5, 6); 0 for others.
int VirtualKeyFromMouseButton(int button);
int MouseButtonForVirtualKey(int virtualKey);
