#include "shell/GameEngine.h"

// Until the frame render entry is built, a frame draws and presents nothing.
bool GameEngine::RenderFrame()
{
    return false;
}

void GameEngine::ShowStartupSplash() {}
