#pragma once

#include "Platform/input/PadDevice.h"

// The time the A double press is measured on, in seconds.
class PadClock {
public:
    virtual ~PadClock() = default;
    virtual float Now() = 0;
};

// The one game pad: found at start-up, polled once a frame from the input
// dispatch. Its buttons and D-pad queue platform button events (which the
// platform mapper turns into pad and mouse codes), its sticks and trigger
// queue stick and trigger events, or, with joystick mode off, its left stick
// moves cursor 0. Main thread only.
class DirectInput {
public:
    // The pad cursor's start: the two joystick axis scales.
    static constexpr float kJoystickAxisScaleX = 640.0f;
    static constexpr float kJoystickAxisScaleY = 480.0f;
    static constexpr float kDefaultDeadZone = 9000.0f / 32767.0f;
    static constexpr float kDoublePressSeconds = 0.35f;
    static constexpr float kCursorPixelsPerFrame = 8.0f;

    // Engine start-up: the first pad of a known kind the source opens
    // (null: no pad). Every other setting back to its start.
    static void Initialize(PadSource* source);
    static void Shutdown();

    static bool IsPresent();
    static bool IsXboxPad();
    static bool IsLogitechPad();
    static void SetJoystickEnabled(bool enabled);
    static bool IsJoystickEnabled();
    // Each clamped to 0..1.
    static void SetDeadZones(float left, float right);
    static void SetCursorLimits(float minX, float minY, float maxX, float maxY);
    // The pad cursor (client pixels): cursor 0's device position, which the
    // window also sets when the pointer moves.
    static void GetCursorPosition(float& x, float& y);
    static void SetCursorPosition(float x, float y);

    // The clock of the A double press; null: the frame clock's.
    static void SetClock(PadClock* clock);
};

// The pad's per-frame work.
class DirectInputJoystick {
public:
    // Once a frame; nothing without a pad.
    static void Poll();
    static float ApplyDeadZone(float value, float deadZone);
};
