#pragma once

#include "shell/window/GameWindow.h"

// A game window of a fixed client size: objects draw only while the game has
// a window, and cameras read its shape; nothing else is asked of it.
class BenchWindow : public GameWindow {
public:
    BenchWindow(int width, int height) { SetClientRect(Rect{0, 0, width, height}); }
    int GetMouseCount() override { return 1; }
    void GetCursorPixelPosition(WindowPoint& out, int) override { out = WindowPoint(); }
};
