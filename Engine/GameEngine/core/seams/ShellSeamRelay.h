#pragma once

#include "core/seams/ShellSeam.h"

// A ShellSeam that passes every operation on to the one installed before it
// was made, so that a test or a tool overrides only what it changes (where
// the platform's debug text goes). The derived class installs it, from a
// ScopedSeam member or its constructor's body.
class ShellSeamRelay : public ShellSeam {
public:
    ShellSeamRelay() : mPrevious(Get()) {}

    void PlatformDebugPrint(const char* text) override { mPrevious.PlatformDebugPrint(text); }
    JobManager* PlatformGetJobManager() override { return mPrevious.PlatformGetJobManager(); }
    void GameEngineSetBusy(bool busy) override { mPrevious.GameEngineSetBusy(busy); }
    int PlatformGetSaveGameSizeLimit() override { return mPrevious.PlatformGetSaveGameSizeLimit(); }
    float GameEngineGetEngineTime() override { return mPrevious.GameEngineGetEngineTime(); }
    HandleObjectInfo* GameEngineGetPreferencesRecord() override { return mPrevious.GameEngineGetPreferencesRecord(); }
    bool GameEngineSavePreferences(String* writtenPath) override
    {
        return mPrevious.GameEngineSavePreferences(writtenPath);
    }

private:
    ShellSeam& mPrevious;
};
