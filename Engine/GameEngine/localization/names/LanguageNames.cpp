/*
 * Answers from one fixed table whether a name is a language and which number it has, and reads the
 * player's language from the preferences. The preference is returned as stored and is not checked
 * against the table.
 */
#include "localization/names/LanguageNames.h"

#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"

namespace {

struct LanguageName {
    const char* mName;
    int mNumber;
};

// Alphabetical; the numbers are the tags' language bytes and follow another
// order.
constexpr LanguageName kLanguageNames[] = {
    {"czech", 9},       {"dutch", 12},  {"english", 1},         {"french", 3},   {"german", 2},
    {"hungarian", 13},  {"italian", 4}, {"japanese", 5},        {"korean", 6},   {"polish", 7},
    {"portuguese", 11}, {"russian", 8}, {"simple chinese", 14}, {"spanish", 10}, {"traditional chinese", 15},
};

} // namespace

bool IsLanguageFolderName(const String& name)
{
    for (const LanguageName& language : kLanguageNames)
        if (name.IsEqualNoCase(language.mName))
            return true;
    return false;
}

// Compares with case, unlike IsLanguageFolderName: "german" gives 2, while "German" gives 0
// although it passes as a folder name.
int LanguageNameToNumber(const String& name)
{
    for (const LanguageName& language : kLanguageNames)
        if (name == language.mName)
            return language.mNumber;
    // Free to mean "unknown", since the table's numbers start at 1.
    return 0;
}

String GetLanguagePreference()
{
    String language;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguage), language, 1);
    return language;
}
