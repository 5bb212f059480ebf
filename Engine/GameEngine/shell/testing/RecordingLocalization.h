/*
 * Answers the engine's localization calls in shell tests: calls that act go into the shared log,
 * while the questions about languages and the language preference are answered without a log line.
 * The database handle passed to LanguageDatabaseSetGameDatabase is kept in a public field, which
 * GetGameLanguageDatabase hands back and a test may also fill itself.
 */
#pragma once

#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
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
    // The log gets only the object name in quotes; the handle itself is stored for later
    // GetGameLanguageDatabase calls.
    void LanguageDatabaseSetGameDatabase(const HandleBase& handle) override
    {
        mLog.Note("LanguageDatabase::SetGameDatabase", String(handle.GetObjectName()));
        mhGameLanguageDatabase = handle;
    }
    void SetGameLanguageDatabase(const String& name) override { mLog.Note("SetGameLanguageDatabase", name); }
    void EnableLocalizedDirectory(const String& language) override { mLog.Note("EnableLocalizedDirectory", language); }
    // The language questions are not logged. Three languages are enough for
    // the shell's tests; the whole table is the localization library's.
    bool IsLanguageFolderName(const String& name) override { return LanguageNumber(name, true) != 0; }
    // Unlike the folder question, this compares with the case kept.
    int LanguageNameToNumber(const String& name) override { return LanguageNumber(name, false); }
    // The preference as the shell holds it.
    String GetLanguagePreference() override
    {
        String language;
        // Without loaded preferences the lookup is skipped and the default-constructed String is
        // returned.
        if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
            prefs->GetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguage), language, 1);
        return language;
    }
    void SubtitleResetAll() override { mLog.Note("Subtitle::ResetAll"); }
    void SubtitleDeleteAll() override { mLog.Note("Subtitle::DeleteAll"); }
    void SubtitleClearCallbacks() override { mLog.Note("Subtitle::ClearCallbacks"); }

    HandleBase mhGameLanguageDatabase;

private:
    // Numbers follow the list order from 1, which leaves 0 free for an unknown name: "german"
    // gives 2, "spanish" gives 0.
    static int LanguageNumber(const String& name, bool ignoreCase)
    {
        int number = 0;
        for (const char* language : {"english", "german", "french"}) {
            ++number;
            if (ignoreCase ? name.IsEqualNoCase(language) : name == language)
                return number;
        }
        return 0;
    }

    SeamRecorder& mLog;
};
