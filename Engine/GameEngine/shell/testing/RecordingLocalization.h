#pragma once

#include "shell/seams/LocalizationSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the LocalizationSeam into the shared log (see SeamRecorder).
class RecordingLocalization : public LocalizationSeam {
public:
    explicit RecordingLocalization(SeamRecorder& log) : mLog(log) {}
    void GetGameLanguageDatabase(HandleBase& out) override
    {
        mLog.Note("GetGameLanguageDatabase");
        out = mhGameLanguageDatabase;
    }
    void LanguageDatabaseSetGameDatabase(const HandleBase& handle) override
    {
        mLog.Note("LanguageDatabase::SetGameDatabase", String(handle.GetObjectName()));
        mhGameLanguageDatabase = handle;
    }
    void SetGameLanguageDatabase(const String& name) override { mLog.Note("SetGameLanguageDatabase", name); }
    void EnableLocalizedDirectory(const String& language) override { mLog.Note("EnableLocalizedDirectory", language); }
    // The language table's questions answer from the stand-in and are not logged.
    void SubtitleResetAll() override { mLog.Note("Subtitle::ResetAll"); }
    void SubtitleDeleteAll() override { mLog.Note("Subtitle::DeleteAll"); }
    void SubtitleClearCallbacks() override { mLog.Note("Subtitle::ClearCallbacks"); }

    HandleBase mhGameLanguageDatabase;

private:
    SeamRecorder& mLog;
};
