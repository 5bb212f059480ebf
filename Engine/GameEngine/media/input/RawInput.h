#pragma once

#include "Platform/input/RawMouseSource.h"

// Raw mouse input: with several cursors enabled each mouse drives its own
// cursor by its relative motion, and its buttons and wheel queue events with
// that cursor's index as the controller. One record per mouse, kept until the
// program ends. Main thread only.
class RawInput {
public:
    // Engine start-up: the system the pointer effects go to (null: none),
    // the capture off.
    static void Initialize(RawMouseSystem* system);
    // The records and the capture gone, the pointer shown again.
    static void Shutdown();

    // One input of one mouse while several cursors are enabled.
    static void HandleInput(const RawMouseInput& input);
    // Once a frame: a move event for each mouse that moved.
    static void QueueMouseMoves();

    static int GetMouseCount();
    // -1 out of range.
    static int GetMouseCursorIndex(int i);
    // Client pixels; (0, 0) out of range.
    static void GetMousePosition(int i, float& x, float& y);
    // Clamped into the window's client area.
    static void SetMousePosition(int i, float x, float y);
    static bool IsCaptured();

    // Where the window last saw the pointer (client pixels): cursor 0's
    // device with one cursor.
    static void GetCursorPosition(float& x, float& y);
    static void SetCursorPosition(float x, float y);
};
