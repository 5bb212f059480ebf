/*
 * Matches names against one fixed table, ignoring case for folders but exactly for numbers, and
 * reads the language preference, with an empty, false or zero answer when nothing fits.
 */
#include "shell/seams/LocalizationSeam.h"

#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"

namespace {

// In the order of their numbers, 1 to 15.
constexpr const char* kLanguageNames[] = {
    "czech",      "dutch",   "english",        "french",  "german",
    "hungarian",  "italian", "japanese",       "korean",  "polish",
    "portuguese", "russian", "simple chinese", "spanish", "traditional chinese",
};

} // namespace

bool LocalizationSeam::IsLanguageFolderName(const String& name)
{
    for (const char* language : kLanguageNames)
        if (name.IsEqualNoCase(language))
            return true;
    return false;
}

int LocalizationSeam::LanguageNameToNumber(const String& name)
{
    // The position gives the number, so reordering the table renumbers the languages: "czech" is
    // 1, "english" is 3.
    int number = 0;
    for (const char* language : kLanguageNames) {
        ++number;
        if (name == language)
            return number;
    }
    return 0;
}

String LocalizationSeam::GetLanguagePreference()
{
    // Stays empty when no preferences are loaded.
    String language;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguage), language, 1);
    return language;
}
