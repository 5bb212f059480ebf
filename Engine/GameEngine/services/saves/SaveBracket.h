#pragma once

#include "shell/GameEngine.h"
#include "shell/HardwareExit.h"
#include "shell/platform/Platform.h"

// The engine's state while a save runs: busy, the platform told, and the
// hardware exits that would end the game held off (the data screen's is
// left alone). Everything is put back when the bracket goes.
class SaveBracket {
public:
    SaveBracket()
    {
        GameEngine::SetBusy(true);
        if (Platform* platform = Platform::GetInstance())
            platform->OnSaveBegin();
        for (GameEngine::HardwareExit::Kind kind : kHeldExits)
            if (GameEngine::HardwareExit* exit = GameEngine::HardwareExit::Get(kind))
                exit->Enable(false);
    }
    ~SaveBracket()
    {
        for (GameEngine::HardwareExit::Kind kind : kHeldExits)
            if (GameEngine::HardwareExit* exit = GameEngine::HardwareExit::Get(kind))
                exit->Enable(true);
        GameEngine::SetBusy(false);
    }
    SaveBracket(const SaveBracket&) = delete;
    SaveBracket& operator=(const SaveBracket&) = delete;

private:
    static constexpr GameEngine::HardwareExit::Kind kHeldExits[] = {
        GameEngine::HardwareExit::eReset, GameEngine::HardwareExit::ePower, GameEngine::HardwareExit::eChannel,
        GameEngine::HardwareExit::eManual};
};
