#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "resource/HandleBase.h"

class MetaClassDescription;

// Localization: the classic language database, the language names, the
// localized folders and the subtitles: what the shell and the script runtime
// need of it.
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
    // case. The stand-in knows no language.
    virtual bool IsLanguageFolderName(const String& /*name*/) { return false; }
    // 1 to 15 for a language name written exactly as the table has it; 0 for
    // anything else.
    virtual int LanguageNameToNumber(const String& /*name*/) { return 0; }
    // The "Game Language" preference (parents searched); empty when unset.
    // The stand-in reads no preference.
    virtual String GetLanguagePreference() { return String(); }
    // Ends every subtitle (after a scene opens).
    virtual void SubtitleResetAll() {}

    // ---- the script runtime's shutdown ----
    virtual void SubtitleDeleteAll() {}
    // Empties the subtitle begin-sequence, end-sequence, create and destroy
    // callback lists, deleting each callback the list owns.
    virtual void SubtitleClearCallbacks() {}

    // The description of `LanguageResProxy`; null while no such type exists
    // (such values are then pushed like any other engine object).
    virtual MetaClassDescription* GetLanguageResProxyDescription() { return nullptr; }
};
