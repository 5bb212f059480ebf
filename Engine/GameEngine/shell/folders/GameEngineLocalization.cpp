/*
 * Keeps the folders below "Localized\\" in step with a preference that lists the open ones.
 * InitLocalization mounts the pack and switches every localization off before the preferences
 * load. SetLocalizationEnabled and UpdateOpenLocalizations read the list, change their copy and
 * store it back; storing it is what gets the folders switched. SelectLanguageDatabase chooses a
 * language from the preferences or the platform and, for a classic database, ends in
 * UpdateOpenLocalizations.
 */
#include "core/console/ConsoleBase.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "meta/ContainerDescriptions.h"
#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/seams/DlgSeam.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

constexpr const char* kLocalizedFolder = "Localized\\";
constexpr int kMissingGameData = 3;

// The pack folder's path + "Localized\\": every localization folder is below it.
String LocalizedPath()
{
    // Uses the root unchecked, and the game data location has to be set first, as InitLocalization
    // does.
    return FileSysBase::GetRoot()->GetLocationPath(FileSysBase::eGameDataLocation) + kLocalizedFolder;
}

FileSys_Directory* FindLocalizedFolder()
{
    return FileSysBase::GetRoot() ? FileSysBase::GetRoot()->FindDirectoryByPath(LocalizedPath()) : nullptr;
}

// Every localization off; "Localized\\" itself stays on.
void DisableAllLocalizations(FileSys_Directory& localized)
{
    // The first call takes the folder itself along with those below it, so the second has to turn
    // the folder alone back on.
    localized.SetDisabled(true, true, String());
    localized.SetDisabled(false, false, String());
}

Set<String> ReadOpenLocalizations(PropertySet& prefs)
{
    Set<String> names;
    prefs.GetKeyValue<Set<String>>(GetEnginePrefKey(ePrefOpenLocalizations), names, 1);
    return names;
}

// Into the engine set itself; the key callback applies the set.
void StoreOpenLocalizations(PropertySet& prefs, const Set<String>& names)
{
    prefs.SetKeyValue<Set<String>>(GetEnginePrefKey(ePrefOpenLocalizations), names, true);
}

String ReadText(PropertySet& prefs, EnginePref pref)
{
    String text;
    prefs.GetKeyValue<String>(GetEnginePrefKey(pref), text, 1);
    return text;
}

} // namespace

// The order matters: the pack becomes the game data location first, because the localized path is
// built from it, and the preferences load last, when the pack's archives are mounted. False means
// that the platform, the root or the pack is absent; only a missing pack shows the fatal error.
bool GameEngine::InitLocalization(const String& /*workingDir*/)
{
    Platform* platform = Platform::GetInstance();
    FileSysBase* fileSys = FileSysBase::GetRoot();
    if (!platform || !fileSys)
        return false;
    FileSys_Directory* pack = platform->GetPackFolder().get();
    if (!pack) {
        platform->ShowFatalError(kMissingGameData);
        return false;
    }
    AddOwnedObject(pack);
    fileSys->SetLocation(FileSysBase::eGameDataLocation, pack);
    fileSys->AddDirectory(pack, true);
    fileSys->SetCurrentLocation(FileSysBase::eGameDataLocation);

    const String packPath = pack->GetPath();
    // Each global archive folder is handed to the engine's ownership through the callback, as the
    // pack was above.
    if (platform->IsRunningFromPack())
        InitGlobalArchives(packPath, [](FileSys_Directory* global) { AddOwnedObject(global); });
    if (FileSys_Directory* localized = pack->FindDirectoryByPath(packPath + kLocalizedFolder)) {
        DisableAllLocalizations(*localized);
        fileSys->AddDirectory(localized, true);
    }
    pack->MountArchives();
    Platform::LoadPrefs();
    return true;
}

// Starts from everything off, so a localization left out of the set ends up disabled. A name
// without a folder is logged and skipped, and the rest are still applied.
void GameEngine::ApplyLocalization(const Set<String>& names)
{
    FileSys_Directory* localized = FindLocalizedFolder();
    if (!localized)
        return;
    DisableAllLocalizations(*localized);
    const String base = LocalizedPath();
    for (const String& name : names) {
        FileSys_Directory* folder = localized->FindDirectoryByPath(base + name + "\\");
        if (!folder) {
            ConsolePrintf(1, nullptr, "Failed to enable localization: \"%s\"\n", name.c_str());
            continue;
        }
        folder->SetDisabled(false, true, String());
        // Mounted only now, after the folder is enabled, so archives of localizations that stay
        // closed are not mounted here.
        folder->MountArchives();
        ConsolePrintf(1, nullptr, "Enabled localization: \"%s\"\n", name.c_str());
    }
}

void GameEngine::SetLocalizationEnabled(const String& name, bool enable)
{
    PropertySet* prefs = GetLoadedPrefs();
    if (!prefs)
        return;
    Set<String> names = ReadOpenLocalizations(*prefs);
    String lower = name;
    // The list holds lower-case names: enabling "French" and then "french" leaves one entry, and
    // either spelling removes it.
    lower.ToLower();
    if (enable)
        names.insert(lower);
    else
        names.erase(lower);
    StoreOpenLocalizations(*prefs, names);
}

bool GameEngine::IsLocalizationEnabled(const String& name)
{
    String bare = name.FileName();
    bare.RemoveChars("\\/");
    bare.ToLower();
    LocalizationSeam& localization = LocalizationSeam::Get();
    // A language counts as enabled when it is the preferred language, whatever the state of its
    // folder.
    if (localization.IsLanguageFolderName(bare))
        return bare.IsEqualNoCase(localization.GetLanguagePreference());
    FileSys_Directory* localized = FindLocalizedFolder();
    FileSys_Directory* folder = localized ? localized->FindDirectoryByPath(name) : nullptr;
    return folder && !folder->IsDisabled();
}

void GameEngine::GetLocalizations(Map<String, bool>& languages, Map<String, bool>& others)
{
    FileSys_Directory* localized = FindLocalizedFolder();
    if (!localized)
        return;
    LocalizationSeam& localization = LocalizationSeam::Get();
    for (const String& path : localized->GetSubdirectoryNames()) {
        String name = path;
        // The listed path ends in a separator, which must go before the last component can be
        // taken: "Localized\\French\\" becomes "french". The test is there because pop_back needs
        // a character to remove.
        if (!name.empty())
            name.pop_back();
        name = name.FileName();
        name.ToLower();
        const bool enabled = IsLocalizationEnabled(name);
        (localization.IsLanguageFolderName(name) ? languages : others)[name] = enabled;
    }
}

void GameEngine::UpdateOpenLocalizations()
{
    PropertySet* prefs = GetLoadedPrefs();
    if (!prefs)
        return;
    Set<String> names = ReadOpenLocalizations(*prefs);
    if (DlgSeam::Get().DlgIsSystem20Enabled()) {
        // Only the chosen language stays open; other localizations are kept.
        const String language = ReadText(*prefs, ePrefGameLanguage);
        LocalizationSeam& localization = LocalizationSeam::Get();
        for (auto it = names.begin(); it != names.end();) {
            // Number 0 means the name is no language, so it stays. With "french" chosen, a list of
            // "english" and "french" keeps only "french". The chosen language is not added here if
            // it was absent. Going on from the iterator erase returns keeps the loop valid.
            if (localization.LanguageNameToNumber(*it) != 0 && *it != language)
                it = names.erase(it);
            else
                ++it;
        }
    } else if (FileSysBase::GetRoot()) {
        // Of the classic databases, only the chosen one's language stays open.
        const String database = ReadText(*prefs, ePrefGameLanguageDatabase);
        std::set<String> files;
        FileSysBase::GetRoot()->GetFiles(files, String("*.") + LocalizationSeam::kLanguageDatabaseExtension);
        for (const String& file : files) {
            String language = file;
            language.RemoveExtension();
            // The database's name without its extension is the localization's name. The chosen
            // file's name is added even if it was not open, those of the other files are dropped,
            // and names that match no database file are left alone.
            if (file == database)
                names.insert(language);
            else
                names.erase(language);
        }
    }
    for (const String& name : names)
        ConsolePrintf(0, nullptr, "%s\n", name.c_str());
    StoreOpenLocalizations(*prefs, names);
}

void GameEngine::SelectLanguageDatabase()
{
    PropertySet* prefs = GetLoadedPrefs();
    if (!prefs)
        return;
    Platform* platform = Platform::GetInstance();
    const String setting = platform ? platform->GetLanguageSetting() : String();
    prefs->SetKeyValue<String>(GetEnginePrefKey(ePrefSystemLanguage), setting, true);

    // A language the user or the game chose wins over the system's; the
    // shipped default in "prefs_language.prop" does not.
    String language = setting;
    const Symbol gameLanguage = GetEnginePrefKey(ePrefGameLanguage);
    // The set in the chain that holds the key tells a real choice from the shipped default. If the
    // default's set owns it, language keeps the platform's setting.
    Handle<PropertySet> owner = prefs->GetKeyOwner(gameLanguage);
    if (!String(owner.GetObjectName()).IsEqualNoCase(PreferenceNames::kLanguagePrefs))
        prefs->GetKeyValue<String>(gameLanguage, language, 1);
    if (language.empty())
        return;

    const String database = language + "." + LocalizationSeam::kLanguageDatabaseExtension;
    // This system works with language folders, so the database preference is left as it is and no
    // database file is looked for.
    if (DlgSeam::Get().DlgIsSystem20Enabled()) {
        LocalizationSeam::Get().EnableLocalizedDirectory(language);
        return;
    }
    // Without the file the earlier database choice stays in force; only the system language
    // preference has changed.
    if (!FileSysBase::GetRoot() || !FileSysBase::GetRoot()->ExistFile(database)) {
        ConsolePrintf(0, nullptr,
                      "Warning, unable to find language database \"%s\" to match system language setting \"%s\".\n",
                      database.c_str(), language.c_str());
        return;
    }
    ConsolePrintf(0, nullptr, "Enabling language database \"%s\" to match system language setting \"%s\".\n",
                  database.c_str(), language.c_str());
    LocalizationSeam::Get().SetGameLanguageDatabase(database);
    // Must be stored before the call below, which reads this preference back to decide which
    // language stays open.
    prefs->SetKeyValue<String>(GetEnginePrefKey(ePrefGameLanguageDatabase), database, true);
    UpdateOpenLocalizations();
}
