#pragma once

// The input codes events and mappings carry. Codes below 0x100 are keyboard
// keys numbered as the window layer numbers them; the ranges above are the
// engine's own. Platform pad buttons (0x1100 and up) only ever reach the
// mappers as the codes the platform mapper turns them into.
namespace InputCode {

constexpr int kLastKey = 0xDE;
constexpr int kEnter = 0x100;
constexpr int kPadButton0 = 0x200; // up to 0x20B
constexpr int kPadDPadUp = 0x20C;
constexpr int kPadDPadDown = 0x20D;
constexpr int kPadDPadRight = 0x20E;
constexpr int kPadDPadLeft = 0x20F;
constexpr int kMouseLeftButton = 0x300;
constexpr int kMouseRightButton = 0x301;
constexpr int kMouseMiddleButton = 0x302;
constexpr int kMouseXButton = 0x303;
constexpr int kMouseDoubleLeftButton = 0x304;
constexpr int kMouseMove = 0x310;
constexpr int kMouseRollover = 0x320;
constexpr int kMouseWheelUp = 0x321;
constexpr int kMouseWheelDown = 0x322;
constexpr int kLeftStickMove = 0x400;
constexpr int kRightStickMove = 0x401;
constexpr int kTriggerMove = 0x402;

// Pad button families of the platform mapper.
constexpr int kXboxA = 0x1100;
constexpr int kWiiA = 0x1200;
constexpr int kPS3Square = 0x1300;
constexpr int kIPhoneDoubleTap = 0x1400;

} // namespace InputCode
