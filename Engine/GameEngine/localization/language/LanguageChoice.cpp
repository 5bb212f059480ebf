/*
 * Settles on one game language and brings the preferences and the localization folders in line
 * with it. A requested name is lower-cased, replaced by english when it cannot be a folder and,
 * when running from the pack, swapped for one that has data. The result is stored as a preference,
 * then its folder is enabled and the open localizations are updated. GetCurrentLanguageName reads
 * the choice back from the enabled localizations, not from the preference.
 */
#include "localization/language/LanguageChoice.h"

#include <set>

#include "containers/Map.h"
#include "core/console/ConsoleBase.h"
#include "dlg/localization/LanguageDB.h"
#include "filesys/FileSysBase.h"
#include "localization/names/LanguageNames.h"
#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"

namespace {

constexpr const char* kDefaultLanguage = "english";

// The size test comes first: the subtraction is unsigned and would wrap for a text shorter than
// the tail.
bool EndsWith(const String& text, const String& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

String LocalizedFolderPath(const String& language)
{
    return FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation) + "Localized\\" + language + "\\";
}

// Running from the pack, a language counts only when a database of it is
// mounted or it has its own folder below "Localized\" (whose databases are
// mounted only once the language is chosen); else the first language a
// database name ends with, else english.
String AvailableLanguage(const String& language)
{
    if (!FileSysBase::GetRoot() || FileSysBase::GetRoot()->FindDirectoryByPath(LocalizedFolderPath(language)))
        return language;
    const String target = MakeLocalizedName(String(), language);
    std::set<String> files;
    FileSysBase::GetRoot()->GetFiles(files, String("*.") + LanguageDB::kExtension);
    String candidate;
    for (const String& file : files) {
        String name = file;
        name.ToLower();
        if (EndsWith(name, target))
            return language;
        // Only the first usable candidate is kept, but the walk goes on, since a later file may
        // still match the wanted language.
        if (!candidate.empty())
            continue;
        // "menu_french.landb" gives "french.landb" and then "french"; a name without an underscore
        // is taken whole.
        const size_t underscore = name.rfind('_');
        candidate = underscore == String::npos ? name : String(name.substr(underscore + 1));
        candidate.RemoveExtension();
        // A tail that is no language folder is dropped, so the next file can offer one.
        if (!IsLanguageFolderName(candidate))
            candidate.clear();
    }
    return candidate.empty() ? String(kDefaultLanguage) : candidate;
}

} // namespace

bool IsPlainLanguageName(const String& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("/\\:") == String::npos && name.find('\x1C') == String::npos;
}

void EnableLocalizedDirectory(const String& language)
{
    String lang = language;
    lang.ToLower();
    if (lang.empty()) {
        lang = kDefaultLanguage;
    } else if (!IsPlainLanguageName(lang)) {
        ConsolePrintf(0, nullptr, "Warning, language \"%s\" is not a folder name; using \"%s\"\n", language.c_str(),
                      kDefaultLanguage);
        lang = kDefaultLanguage;
    }
    Platform* platform = Platform::GetInstance();
    if (platform && platform->IsRunningFromPack())
        lang = AvailableLanguage(lang);

    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        const Symbol key = GetEnginePrefKey(ePrefGameLanguage);
        String current;
        prefs->GetKeyValue<String>(key, current, 1);
        // Compared first, so choosing the language already stored does not write the preference
        // again.
        if (current != lang)
            prefs->SetKeyValue<String>(key, lang, true);
    }

    if (FileSysBase::GetRoot()) {
        const String path = LocalizedFolderPath(lang);
        if (FileSysBase::GetRoot()->FindDirectoryByPath(path)) {
            ConsolePrintf(0, nullptr, "Enabled Localized directory %s\n", path.c_str());
            GameEngine::SetLocalizationEnabled(lang, true);
        }
    }
    // Runs even when the language has no folder, as the preference may have changed.
    GameEngine::UpdateOpenLocalizations();
}

String GetCurrentLanguageName()
{
    Map<String, bool> languages, others;
    GameEngine::GetLocalizations(languages, others);
    for (const auto& [name, enabled] : languages)
        if (enabled)
            return name;
    return kDefaultLanguage;
}
