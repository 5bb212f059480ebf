/*
 * Mounts the folders the platform supplies on the file system's root and records each under a
 * location by which it can be looked up later. TakeFolder hands a folder to the engine's ownership
 * before it is mounted. A missing working or user data folder is accepted, while a missing
 * resource folder makes its mount fail. GetUserDirectory finds something only after the user
 * location has been set.
 */
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"

namespace {

// The folder the platform gives, owned by the engine from now on; null when
// there is none (or no platform or file system to take it).
FileSys_Directory* TakeFolder(Ptr<FileSys_Directory> (Platform::*getFolder)())
{
    Platform* platform = Platform::GetInstance();
    // Tested before the platform is asked, so no folder is taken over without a root to mount it
    // on. Callers that get a folder can therefore use the root without testing it again.
    if (!platform || !FileSysBase::GetRoot())
        return nullptr;
    FileSys_Directory* folder = (platform->*getFolder)().get();
    GameEngine::AddOwnedObject(folder);
    return folder;
}

} // namespace

bool GameEngine::MountWorkingFolder(const String& /*workingDir*/)
{
    FileSys_Directory* folder = TakeFolder(&Platform::GetWorkingFolder);
    if (!folder)
        return true;
    FileSysBase::GetRoot()->AddDirectory(folder, true);
    FileSysBase::GetRoot()->SetLocation(FileSysBase::eToolLocation, folder);
    FileSysBase::GetRoot()->SetThreadDirectory(folder);
    return true;
}

bool GameEngine::MountUserDataFolder(const String& /*workingDir*/)
{
    FileSys_Directory* folder = TakeFolder(&Platform::GetUserDataFolder);
    if (!folder)
        return true;
    FileSysBase::GetRoot()->AddDirectory(folder, true);
    FileSysBase::GetRoot()->SetLocation(FileSysBase::eUserLocation, folder);
    folder->MountArchives();
    return true;
}

bool GameEngine::MountResourceFolder(const String& /*workingDir*/)
{
    FileSys_Directory* folder = TakeFolder(&Platform::GetResourceFolder);
    if (!folder)
        return false;
    FileSysBase::GetRoot()->SetLocation(FileSysBase::eProjectLocation, folder);
    FileSysBase::GetRoot()->AddDirectory(folder, false);
    return true;
}

KVArchive* GameEngine::GetUserDirectory()
{
    FileSys_Directory* user =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr;
    if (!user)
        return nullptr;
    const std::set<String> children = user->GetSubdirectoryNames();
    if (children.empty())
        return nullptr;
    // The names are an ordered set, so this is the first in sort order. A directory that is not a
    // KVArchive gives null through the cast.
    return dynamic_cast<KVArchive*>(user->FindDirectoryByPath(*children.begin()));
}
