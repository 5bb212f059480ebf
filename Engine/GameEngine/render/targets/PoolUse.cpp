/*
 * Flips an in-use flag, refusing a repeated take or free, and stamps the frame number only on
 * taking.
 */
#include "render/targets/PoolUse.h"

#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

bool PoolUse::MarkInUse()
{
    if (mbInUse)
        return false;
    mbInUse = true;
    mLastUse = GameEngine::GetFrameTimer().GetFrameNumber();
    return true;
}

bool PoolUse::MarkFree()
{
    if (!mbInUse)
        return false;
    mbInUse = false;
    return true;
}
