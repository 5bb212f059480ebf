#include "core/console/ConsoleBase.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/seams/ContentSyncSeam.h"

namespace {

String Backslashed(String path)
{
    path.ToBackslashes();
    return path;
}

// A folder's sub-folder entries (full paths ending in a backslash), in the
// listing's order, until `visit` answers true; true when it did.
template <class Visit>
bool ForEachEntry(FileSys_Directory& folder, Visit&& visit)
{
    bool stopped = false;
    for (String entry = folder.FindFirstEntry("*"); !entry.empty(); entry = folder.FindNextEntry("*")) {
        if (visit(Backslashed(entry))) {
            stopped = true;
            break;
        }
    }
    folder.EndSearch();
    return stopped;
}

// The resource folder read afresh, so a sub-project made since it was mounted is seen.
template <class Visit>
bool ForEachResourceEntry(FileSys_Directory& resources, const String& name, Visit&& visit)
{
    const String path = Backslashed(resources.GetPath());
    DirectoryPosix folder;
    folder.Init(path, false, 0);
    const String target = Backslashed(path + name);
    return ForEachEntry(folder, [&](const String& entry) { return visit(entry, target); });
}

// "a\b\Ep2\" gives "Ep2".
String LastComponent(const String& entry)
{
    return entry.substr(0, entry.size() - 1).FileName();
}

} // namespace

const char* GameEngine::GetProjectName()
{
    sProjectName[0] = '\0';
    String name;
    PropertySet* prefs = GetLoadedPrefs();
    // Cut to the buffer: the name comes from content and scripts.
    if (prefs && prefs->GetKeyValue<String>(Symbol(PreferenceNames::kProjectName), name, 1))
        CopyName(sProjectName, kProjectNameSize, name.c_str());
    return sProjectName;
}

bool GameEngine::SubProjectExists(const String& name)
{
    FileSysBase* fileSys = FileSysBase::GetRoot();
    if (!fileSys)
        return false;
    if (FileSys_Directory* sync = fileSys->GetLocation(FileSysBase::eSyncFsLocation)) {
        const String target = Backslashed(sync->GetPath() + name);
        ContentSyncSeam& contentSync = ContentSyncSeam::Get();
        if (ForEachEntry(*sync, [&](const String& entry) {
                return entry.IsEqualNoCase(target) && contentSync.Exists(LastComponent(entry));
            }))
            return true;
    }
    FileSys_Directory* resources = fileSys->GetLocation(FileSysBase::eProjectLocation);
    return resources && ForEachResourceEntry(*resources, name, [](const String& entry, const String& target) {
               return entry.IsEqualNoCase(target);
           });
}

void GameEngine::SetSubProject(const String& name)
{
    FileSysBase* fileSys = FileSysBase::GetRoot();
    int index = 0;
    auto matches = [&index](const String& entry, const String& target) {
        ++index;
        return entry.IsEqualNoCase(target);
    };
    bool found = false;
    if (FileSys_Directory* sync = fileSys ? fileSys->GetLocation(FileSysBase::eSyncFsLocation) : nullptr) {
        const String target = Backslashed(sync->GetPath() + name);
        found = ForEachEntry(*sync, [&](const String& entry) { return matches(entry, target); });
    }
    if (FileSys_Directory* resources = fileSys ? fileSys->GetLocation(FileSysBase::eProjectLocation) : nullptr)
        found = found || ForEachResourceEntry(*resources, name, matches);
    if (!found) {
        ConsolePrintf(0, nullptr, "Failed to find subproject \"%s\"\n", name.c_str());
        return;
    }
    // Four bits hold the index: a later entry cannot be recorded, and the
    // other fields of the word must not be touched.
    if (!SetSubProjectIndex(index))
        ConsolePrintf(0, nullptr, "Cannot select subproject \"%s\": it is entry %d and only 15 fit.\n", name.c_str(),
                      index);
}
