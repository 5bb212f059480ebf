#pragma once

#include "core/seams/Seam.h"

class HandleObjectInfo;
class JobManager;
class String;

// What the engine shell provides to the libraries below it: the platform's
// debugger channel (core), the platform's job manager, the busy mark, the "Save Game Size" preference and
// the engine time (the file system), and the preferences record (the resource
// cache). The stand-in is a process without an engine: text goes to stderr,
// nothing is marked busy, the default size, time 0, no preferences record.
// The shell installs the real one.
class ShellSeam : public Seam<ShellSeam> {
public:
    static constexpr int kDefaultSaveGameSizeLimit = 0x300000;

    // Platform::DebugPrint while a platform object exists; any thread.
    virtual void PlatformDebugPrint(const char* text);
    // GameEngine::SetBusy; archives mark the engine busy while they create
    // their access logs.
    virtual void GameEngineSetBusy(bool /*busy*/) {}
    // The "Save Game Size" preference, in bytes: the user archive is padded to it.
    virtual int PlatformGetSaveGameSizeLimit() { return kDefaultSaveGameSizeLimit; }
    // The platform object's job manager; null without a platform (the caller
    // makes its own). Any thread.
    virtual JobManager* PlatformGetJobManager() { return nullptr; }
    // GameEngine::GetEngineTime, the frame clock's total in seconds; any
    // thread. Seeds the priority of file requests.
    virtual float GameEngineGetEngineTime() { return 0.0f; }
    // The record of the engine's preferences set ("prefs.prop"), whose quick
    // save is GameEngine::SavePreferences (the chain saved the engine's way).
    virtual HandleObjectInfo* GameEngineGetPreferencesRecord() { return nullptr; }
    // True when written; the file written goes to `writtenPath`.
    virtual bool GameEngineSavePreferences(String* /*writtenPath*/) { return true; }
};
