/*
 * Moves, copies, replaces and deletes files for synchronisation, and drops cached objects whose
 * files have gone. Moving, copying and replacing need a DirectoryPosix; the cast gives null for
 * another kind of folder or a null pointer, and the call then answers false.
 */
#include "services/syncfs/SyncFsFileOps.h"

#include <cstdio>
#include <string>

#include "filesys/DirectoryPosix.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/ObjCacheMgr.h"

namespace SyncFs {

bool MoveAs(FileSys_Directory* from, const String& name, const String& newName, FileSys_Directory* to)
{
    auto* folder = dynamic_cast<DirectoryPosix*>(from);
    return folder && to && folder->MoveFile(name, newName, to);
}

bool CopyAs(FileSys_Directory* from, const String& name, const String& newName, FileSys_Directory* to)
{
    auto* folder = dynamic_cast<DirectoryPosix*>(from);
    return folder && to && folder->CopyFile(name, newName, to);
}

bool ReplaceFile(FileSys_Directory* directory, const String& name, const String& target)
{
    auto* folder = dynamic_cast<DirectoryPosix*>(directory);
    if (!folder)
        return false;
    const std::string source = folder->ResolveName(name);
    const std::string destination = folder->ResolveName(target);
    if (source.empty() || destination.empty() || !PosixFileSystem::Exists(source))
        return false;
    const bool ok = std::rename(source.c_str(), destination.c_str()) == 0;
    // Done even when the rename failed.
    PosixFileSystem::InvalidateParent(destination);
    return ok;
}

void DeleteIfExists(FileSys_Directory* directory, const String& name)
{
    if (directory && directory->ExistFile(name))
        directory->DeleteFile(name);
    // Runs even when no file was there, since an object of that name may still be cached.
    UncacheObject(name);
}

void UncacheObject(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    // The lookup uses the lower-cased name, made on a copy.
    String lower = name;
    lower.ToLower();
    HandleObjectInfo* record = cache->FindObject(lower);
    if (!record)
        return;
    const bool loaded = record->HasFlag(HandleObjectInfo::eLoadable) && record->HasFlag(HandleObjectInfo::eLoaded);
    // A failed or running load, a no-purge mark or one lock is enough to keep the object.
    const bool held = record->HasFlag(HandleObjectInfo::eLoadFailed) || record->HasFlag(HandleObjectInfo::eLoading) ||
                      record->HasFlag(HandleObjectInfo::eNoPurge) || record->mLockCount > 0;
    // An object used in this frame may still be needed before the frame ends, so it stays.
    const bool inUse = record->mLastUseFrame == int32_t(ObjCacheMgr::GetCurrentFrame());
    if (loaded && !held && record->mpObject && !inUse)
        cache->UnloadObject(record);
}

} // namespace SyncFs
