#pragma once

#include "core/text/String.h"
#include "resource/HandleBase.h"
#include "shell/seams/Seam.h"

// Localization: the classic language database, the language names and the
// localized folders.
class LocalizationSeam : public Seam<LocalizationSeam> {
public:
    // The file extension of the classic language database.
    static constexpr const char* kLanguageDatabaseExtension = "langdb";

    // The current game language database (a handle to a "langdb" resource;
    // taking its object loads it). The stand-in gives an empty handle.
    virtual void GetGameLanguageDatabase(HandleBase& out) { out.Clear(); }
    // Replaces the game database handle; shutdown passes an empty one.
    virtual void LanguageDatabaseSetGameDatabase(const HandleBase& /*handle*/) {}
    // Selects the database by file name and enables its localization folder.
    virtual void SetGameLanguageDatabase(const String& /*name*/) {}
    virtual void EnableLocalizedDirectory(const String& /*language*/) {}

    // Whether a folder name is one of the fifteen language names, ignoring
    // case. The stand-in knows the names.
    virtual bool IsLanguageFolderName(const String& name);
    // 1 to 15 for a language name written exactly as the table has it; 0 for
    // anything else.
    virtual int LanguageNameToNumber(const String& name);
    // The "Game Language" preference (parents searched); empty when unset.
    virtual String GetLanguagePreference();
    // Ends every subtitle (after a scene opens).
    virtual void SubtitleResetAll() {}
};
