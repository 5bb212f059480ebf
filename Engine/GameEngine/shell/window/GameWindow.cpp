#include "shell/window/GameWindow.h"

GameWindow::GameWindow()
{
    spInstance = this;
}

GameWindow::~GameWindow()
{
    if (spInstance == this)
        spInstance = nullptr;
}
