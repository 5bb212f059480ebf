#include "core/console/ConsoleBase.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/SettingsStore.h"
#include "shell/prefs/PreferenceNames.h"

namespace {

using namespace PreferenceNames;

// The installer's registry buffer, terminating zero included.
constexpr size_t kInstallerLanguageBytes = 1024;

bool IsAutorun()
{
    return GameEngine::GetExecutableFileName() == Platform_Linux::kAutorunName;
}

// Subtitles start on for every installer language but exactly "english".
bool InstallerWantsSubtitles()
{
    String language;
    if (!RegistryReadString(Platform_Linux::GetInstallerKeyPath(), "Language", language))
        return false;
    if (language.size() + 1 >= kInstallerLanguageBytes)
        return false;
    return language != "english";
}

MetaOpResult SerializeSet(PropertySet& set, MetaStream& stream)
{
    return PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// The one way preferences reach the disk: a replacing write that is read back
// through the set's own reader before it takes the old file's place, so the old
// file stays whole when anything fails. A set that does not serialize (one read
// incompletely, say) never replaces the file.
bool WritePreferencesFile(const String& path, PropertySet& set)
{
    return MetaStream::WriteObjectFile(path, &set, GetMetaClassDescription<PropertySet>());
}

// Keeps the folder's "prefs.prop" as "prefs.prop.bak" before it is replaced.
bool BackUpPreferencesFile(FileSys_Directory& folder)
{
    auto* disk = dynamic_cast<DirectoryPosix*>(&folder);
    return disk && disk->CopyFile(kPrefs, kPrefsBackup, disk);
}

// A fresh user file in the user data folder holding only "Windowed" and
// "Enable Subtitles". The file it replaces is kept first; when that cannot be
// done the old file stays and is read as it is.
void CreateUserPreferences(FileSysBase& fileSys, bool windowed)
{
    FileSys_Directory* user = fileSys.GetLocation(FileSysBase::eUserLocation);
    if (!user)
        return;
    if (user->ExistFile(kPrefs) && !BackUpPreferencesFile(*user)) {
        ConsolePrintf(0, nullptr, "Preferences kept: \"%s\" could not be written.\n", kPrefsBackup);
        return;
    }
    PropertySet set;
    set.SetKeyValue<bool>(Symbol(kWindowed), windowed, true);
    set.SetKeyValue<bool>(GetEnginePrefKey(ePrefEnableSubtitles), InstallerWantsSubtitles(), true);
    WritePreferencesFile(user->GetPath() + kPrefs, set);
}

// The user's set as the mounted folders hold it; empty when there is none. A
// file that does not read gives an empty set too, and is kept as
// "prefs.prop.bak", since the next save replaces it.
PropertySet* ReadUserPreferences(FileSysBase& fileSys)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* set = static_cast<PropertySet*>(type->New());
    FileSys_Directory* holder = fileSys.FindDirectoryContaining(kPrefs);
    MetaStream stream;
    bool ok = stream.Open(String(kPrefs), MetaStream::eMetaStream_Read, 0);
    if (ok) {
        SerializeSet(*set, stream);
        ok = !stream.HasFailed();
        stream.Close();
    }
    if (ok || !holder)
        return set;
    ConsolePrintf(0, nullptr, "Preferences \"%s\" could not be read; using the defaults.\n", kPrefs);
    type->Delete(set);
    BackUpPreferencesFile(*holder);
    return static_cast<PropertySet*>(type->New());
}

} // namespace

const Handle<PropertySet>& GameEngine::GetGamePrefsHandle()
{
    static const Handle<PropertySet> sEmpty;
    return spEngine ? spEngine->mhGamePrefs : sEmpty;
}

bool GameEngine::LoadPreferences()
{
    GameEngine* engine = spEngine;
    FileSysBase* fileSys = gpFileSysBase;
    if (!engine || !fileSys)
        return false;

    SetBusy(true);
    const bool create = !fileSys->ExistFile(kPrefs) || sbWindowedStart;
    if (IsAutorun()) {
        SetBusy(false);
        return true;
    }
    if (create) {
        ConsolePrintf(0, nullptr, "Creating preferences!\n");
        fileSys->SetFileWritable(kPrefs, 1);
        CreateUserPreferences(*fileSys, sbWindowedStart);
    }
    PropertySet* user = ReadUserPreferences(*fileSys);
    SetBusy(false);

    engine->mhGamePrefs = engine->mObjCache.AddObject<PropertySet>(kGamePrefs, user);
    PropertySet* game = engine->mhGamePrefs.GetObject();
    if (!game)
        return true;

    // The area files are listed where "prefs_gamewindow.prop" is, in name order.
    if (FileSys_Directory* areaFolder = fileSys->FindDirectoryContaining(kGameWindowPrefs))
        fileSys->SetCurrentDirectory(areaFolder);
    DCArray<String> areaFiles;
    for (String name = fileSys->FindFirstFile(kAreaPattern); !name.empty(); name = fileSys->FindNextFile(kAreaPattern))
        areaFiles.Add(name.FileName());
    for (int i = 0; i < areaFiles.GetSize(); ++i) {
        Handle<PropertySet> area(areaFiles[i]);
        if (area.GetObject() && !game->IsMyParent(area, true))
            game->AddParent(area, false);
    }

    if (PropertySet* prefs = engine->mhPrefs.GetObject())
        prefs->AddParent(engine->mhGamePrefs, false);
    return true;
}

bool GameEngine::SavePreferences()
{
    GameEngine* engine = spEngine;
    if (IsAutorun() || !engine)
        return false;
    HandleObjectInfo* record = engine->mObjCache.FindObject(kGamePrefs);
    if (!record)
        return false;
    Handle<PropertySet> gameHandle(record);
    PropertySet* game = gameHandle.GetObject();
    if (!game)
        return false;
    // Only keys the user's chain knows are saved; an inherited one becomes the user's own.
    if (PropertySet* prefs = GetLoadedPrefs())
        game->ImportKeysFrom(*prefs, false, false, gameHandle);
    if (Platform* platform = Platform::GetInstance())
        platform->OnSavePreferences(game);
    String path(kPrefs);
    if (!gpFileSysBase || !gpFileSysBase->CompleteName(path))
        return false;
    return WritePreferencesFile(path, *game);
}
