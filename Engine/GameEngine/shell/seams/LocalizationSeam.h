#pragma once

#include "core/text/String.h"
#include "resource/HandleBase.h"
#include "shell/seams/Seam.h"

// Localization: the classic language database and the localized folders.
class LocalizationSeam : public Seam<LocalizationSeam> {
public:
    // The current game language database (a handle to a "langdb" resource;
    // taking its object loads it). The stand-in gives an empty handle.
    virtual void GetGameLanguageDatabase(HandleBase& out) { out.Clear(); }
    // Replaces the game database handle; shutdown passes an empty one.
    virtual void LanguageDatabaseSetGameDatabase(const HandleBase& /*handle*/) {}
    // Selects the database by file name and enables its localization folder.
    virtual void SetGameLanguageDatabase(const String& /*name*/) {}
    virtual void EnableLocalizedDirectory(const String& /*language*/) {}
    // Ends every subtitle (after a scene opens).
    virtual void SubtitleResetAll() {}
};
