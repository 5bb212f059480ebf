#include "core/console/ConsoleBase.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "Platform/os/PosixFileSystem.h"
#include "propertyset/PropertySet.h"
#include "shell/EnginePrefKeys.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/platform/SettingsStore.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/startup/StartupNames.h"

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

// A file a reset made holds no player's choices: while the marker beside it
// says so, a further reset keeps the existing backup, which still holds the
// player's own file.
bool IsResetFile(FileSys_Directory& folder)
{
    return folder.ExistFile(kPrefsResetMarker);
}

// Keeps the folder's "prefs.prop" as "prefs.prop.bak" before it is replaced.
bool BackUpPreferencesFile(FileSys_Directory& folder)
{
    auto* disk = dynamic_cast<DirectoryPosix*>(&folder);
    if (!disk)
        return false;
    if (IsResetFile(*disk) && disk->ExistFile(kPrefsBackup))
        return true;
    return disk->CopyFile(kPrefs, kPrefsBackup, disk);
}

bool WriteResetMarker(FileSys_Directory& folder)
{
    if (IsResetFile(folder))
        return true;
    static const char kText[] = "prefs.prop was made by the engine; prefs.prop.bak holds the player's file.\n";
    FileInterface* file = folder.OpenFile(kPrefsResetMarker, FileInterface::eModeWrite);
    if (!file)
        return false;
    const bool written = file->Write(kText, int(sizeof kText - 1)) == int(sizeof kText - 1);
    return folder.CloseFile(file) && written;
}

// The folder's "prefs.prop" goes to the backup and whatever the engine
// writes in its place is marked as the engine's, until the player's own
// save replaces it. Both come before anything replaces the file, the copy
// first: a start killed between the two leaves the player's file in both
// places, unmarked, and the next reset copies it again.
bool KeepPlayersFile(FileSys_Directory& folder)
{
    return BackUpPreferencesFile(folder) && WriteResetMarker(folder);
}

// A fresh user file in the user data folder holding only "Windowed" and
// "Enable Subtitles". The file it replaces is kept first; when that cannot be
// done the old file stays and is read as it is. True when the file was made.
bool CreateUserPreferences(FileSysBase& fileSys, bool windowed)
{
    FileSys_Directory* user = fileSys.GetLocation(FileSysBase::eUserLocation);
    if (!user)
        return false;
    if (user->ExistFile(kPrefs) && !KeepPlayersFile(*user)) {
        ConsolePrintf(0, nullptr, "Preferences kept: \"%s\" could not be written.\n", kPrefsBackup);
        return false;
    }
    PropertySet set;
    set.SetKeyValue<bool>(Symbol(kWindowed), windowed, true);
    set.SetKeyValue<bool>(GetEnginePrefKey(ePrefEnableSubtitles), InstallerWantsSubtitles(), true);
    return WritePreferencesFile(user->GetPath() + kPrefs, set);
}

// The folder whose "prefs.prop" is the user's: the user data folder once it
// holds one (whatever other folders hold), else the first in search order.
FileSys_Directory* PreferencesHome(FileSysBase& fileSys)
{
    FileSys_Directory* user = fileSys.GetLocation(FileSysBase::eUserLocation);
    if (user && user->ExistFile(kPrefs))
        return user;
    return fileSys.FindDirectoryContaining(kPrefs);
}

// Reads the folder's "prefs.prop" into the set; false when it does not read.
bool ReadPreferencesFile(FileSys_Directory& folder, PropertySet& set)
{
    FileInterface* file = folder.OpenFile(kPrefs, FileInterface::eModeRead);
    if (!file)
        return false;
    bool ok = false;
    {
        MetaStream stream;
        if (stream.Open(file, MetaStream::eMetaStream_Read)) {
            SerializeSet(set, stream);
            ok = !stream.HasFailed();
            stream.Close();
        }
    }
    folder.CloseFile(file);
    return ok;
}

// A "prefs.prop" that a write made elsewhere when the user data folder could
// not be written (the meta stream's fallback) is read once more and becomes
// the user's own file, which from then on is the one read and saved.
void AdoptPreferences(FileSysBase& fileSys)
{
    auto* user = dynamic_cast<DirectoryPosix*>(fileSys.GetLocation(FileSysBase::eUserLocation));
    FileSys_Directory* holder = fileSys.FindDirectoryContaining(kPrefs);
    if (!user || !holder || holder == user || user->ExistFile(kPrefs) ||
        !PosixFileSystem::IsFolder(user->GetPosixPath()))
        return;
    PropertySet set;
    if (!ReadPreferencesFile(*holder, set) || set.IsIncomplete())
        return;
    if (WritePreferencesFile(user->GetPath() + kPrefs, set) && user->ExistFile(kPrefs))
        ConsolePrintf(0, nullptr, "Preferences \"%s\" are kept in \"%s\" from now on.\n",
                      SystemPath(holder->GetPath() + kPrefs).c_str(), SystemPath(user->GetPath() + kPrefs).c_str());
}

// The user's set as its folder holds it; empty when there is none. A file
// that does not read, or reads only in part, is kept as "prefs.prop.bak",
// since saves replace it; when that copy cannot be made the file is left as
// it is and nothing is saved over it this run.
PropertySet* ReadUserPreferences(FileSysBase& fileSys, bool& saveRefused)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    auto* set = static_cast<PropertySet*>(type->New());
    FileSys_Directory* holder = PreferencesHome(fileSys);
    if (!holder)
        return set;
    if (ReadPreferencesFile(*holder, *set)) {
        if (!set->IsIncomplete())
            return set;
        // The keys read stay; the file's others are kept in the backup and the
        // player's later changes are saved afresh.
        if (KeepPlayersFile(*holder)) {
            set->MarkComplete();
            ConsolePrintf(0, nullptr, "Preferences \"%s\" were read only in part; the file is kept as \"%s\".\n",
                          kPrefs, kPrefsBackup);
        } else {
            saveRefused = true;
            ConsolePrintf(0, nullptr,
                          "Preferences \"%s\" were read only in part and cannot be copied to \"%s\"; they are not "
                          "saved until the file is moved away.\n",
                          kPrefs, kPrefsBackup);
        }
        return set;
    }
    ConsolePrintf(0, nullptr, "Preferences \"%s\" could not be read; using the defaults.\n", kPrefs);
    type->Delete(set);
    if (!KeepPlayersFile(*holder)) {
        saveRefused = true;
        ConsolePrintf(0, nullptr,
                      "Preferences \"%s\" cannot be copied to \"%s\"; they are not saved until the file is moved "
                      "away.\n",
                      kPrefs, kPrefsBackup);
    }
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
    FileSysBase* fileSys = FileSysBase::GetRoot();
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
        // A reset is over once its file is written: should this start go no
        // further, the next one must not reset again.
        if (CreateUserPreferences(*fileSys, sbWindowedStart) && sbWindowedStart) {
            if (Platform* platform = Platform::GetInstance())
                platform->RegistrySetValue(StartupNames::kSection, StartupNames::kInitializationInProgress, "false");
        }
    } else {
        AdoptPreferences(*fileSys);
    }
    engine->mbPrefsSaveRefused = false;
    PropertySet* user = ReadUserPreferences(*fileSys, engine->mbPrefsSaveRefused);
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

bool GameEngine::SavePreferences(String* writtenPath)
{
    GameEngine* engine = spEngine;
    if (IsAutorun() || !engine)
        return false;
    if (engine->mbPrefsSaveRefused) {
        ConsolePrintf(0, nullptr, "Preferences not saved: \"%s\" is kept as it is.\n", kPrefs);
        return false;
    }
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
    FileSys_Directory* home = FileSysBase::GetRoot() ? PreferencesHome(*FileSysBase::GetRoot()) : nullptr;
    if (!home)
        return false;
    const String path = home->GetPath() + kPrefs;
    if (writtenPath)
        *writtenPath = path;
    if (!WritePreferencesFile(path, *game))
        return false;
    // The player's own save: the file holds their choices again.
    if (sOwnPrefsSaves == 0 && IsResetFile(*home))
        home->DeleteFile(kPrefsResetMarker);
    return true;
}
