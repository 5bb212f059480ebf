/*
 * Keeps one synchronised folder in step with its installed manifest. The constructor hashes the
 * files on disk into mLocalFiles, reads the manifest and validates one against the other. Commit
 * later applies what an update prepared: ApplyUpdate rearranges the files through "Temp", where
 * content is named by its MD5, and then the pending manifest replaces the installed one.
 * mLocalFiles must keep matching the folder, because each of these steps decides from it what to
 * move or delete.
 */
#include "services/syncfs/SyncFsFileSystem.h"

#include <set>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "services/syncfs/SyncFsFileMd5.h"
#include "services/syncfs/SyncFsFileOps.h"
#include "services/syncfs/SyncFsManager.h"

namespace SyncFs {

FileSystem::FileSystem(const String& name, Manager& manager) : mName(name), mManager(manager)
{
    FileSys_Directory* data = manager.GetDataFolder();
    mpDirectory = data ? data->CreateSubdirectory(name) : nullptr;
    if (!mpDirectory)
        return;
    // A folder left disabled by an earlier record of this name (a restart,
    // an erasure) lists nothing until it is enabled.
    mpDirectory->SetDisabled(false, true, String());

    // Names are gathered before the files are hashed, because the loop below may delete some and
    // that should not disturb a running search.
    std::vector<String> names;
    for (String file = mpDirectory->FindFirstFile("*"); !file.empty(); file = mpDirectory->FindNextFile("*"))
        names.push_back(file);
    mpDirectory->EndSearch();
    for (const String& file : names) {
        const String md5 = FileMd5Hex(mpDirectory, file);
        // An empty hash means the file did not open; it cannot be matched to a manifest entry, so
        // it is removed.
        if (!md5.empty())
            mLocalFiles[file] = md5;
        else
            mpDirectory->DeleteFile(file);
    }

    // An installed manifest that does not parse leaves the file system
    // invalid; nothing in the data folder is deleted for it.
    if (FileSys_Directory* meta = manager.GetMetaFolder()) {
        if (FileInterface* file = meta->OpenFile(name + ".json", FileInterface::eModeRead)) {
            if (mInstalled.ParseFile(file))
                mInstalled.mETag = manager.GetCommittedETag(name);
            meta->CloseFile(file);
        }
    }
    ValidateFiles();
}

void FileSystem::SetState(int state)
{
    // Only the change into eInvalid disables the folder. Enabling is left to the callers, which do
    // it before they touch files.
    const bool becomesInvalid = state == eInvalid && mState != eInvalid;
    mState = state;
    if (becomesInvalid && mpDirectory)
        mpDirectory->SetDisabled(true, true, String());
}

// Counts files that sit under a name the manifest gives their content, and is valid only when the
// count equals the number of entries. Files with unknown content are deleted, but only when the
// manifest itself is valid.
bool FileSystem::ValidateFiles()
{
    int state = eInvalid;
    if (mInstalled.IsValid() && mpDirectory) {
        FileSys_Directory* temp = mManager.GetTempFolder();
        size_t count = 0;
        std::vector<const FileInfo*> queued;
        std::map<String, String> kept;
        for (const auto& [name, md5] : mLocalFiles) {
            FileInfo* entry = mInstalled.FindByMd5(md5);
            if (!entry) {
                mpDirectory->DeleteFile(name);
            } else if (FindEntryNamed(name, entry)) {
                ++count;
                kept[name] = md5;
            } else if (temp && MoveAs(mpDirectory, name, md5, temp)) {
                // Its content belongs to the manifest under another name.
                queued.push_back(entry);
            } else {
                // The file could not be moved and is still on disk, so it stays in the map without
                // being counted.
                kept[name] = md5;
            }
        }
        // Placing waits until every misnamed file has left, because MoveAs refuses an existing
        // name. If a and b hold each other's content, both go to "Temp" first and then both return
        // under the right names.
        for (const FileInfo* entry : queued) {
            if (MoveAs(temp, entry->mMd5, entry->mName, mpDirectory)) {
                ++count;
                kept[entry->mName] = entry->mMd5;
            }
        }
        // The map follows the folder, so a later update neither misses a
        // file placed here nor deletes one for a name that has moved.
        mLocalFiles.swap(kept);
        state = count == mInstalled.GetEntries().size() ? eValid : eInvalid;
    }
    SetState(state);
    if (IsValid())
        ConsolePrintf(2, nullptr, "SyncFS: '%s' is Ok\n", mName.c_str());
    else
        ConsolePrintf(0, nullptr, "SyncFS: '%s' is INVALID\n", mName.c_str());
    return IsValid();
}

bool FileSystem::Commit(UpdateState& update)
{
    // With no update recorded, the installed manifest is applied again, and there is no pending
    // file to swap in.
    Manifest* current = update.mpCurrent ? update.mpCurrent : &mInstalled;
    const bool ok = ApplyUpdate(*current);
    if (current == &mInstalled)
        return ok;
    FileSys_Directory* meta = mManager.GetMetaFolder();
    const String pending = mName + ".updated.json";
    if (!meta)
        return ok;
    if (ok) {
        // One rename: the installed manifest is never missing on disk.
        if (ReplaceFile(meta, pending, mName + ".json"))
            mManager.SetCommittedETag(mName, mInstalled.mETag);
    } else if (meta->ExistFile(pending)) {
        meta->DeleteFile(pending);
    }
    return ok;
}

// Works in two passes: wanted content goes into "Temp" under its MD5, then every entry of the
// target is placed from there. Content that was not local must already be in "Temp", or the move
// fails and the state becomes invalid.
bool FileSystem::ApplyUpdate(const Manifest& target)
{
    FileSys_Directory* temp = mManager.GetTempFolder();
    if (mpDirectory) {
        mpDirectory->SetDisabled(false, true, String());
        mpDirectory->UnmountChildren();
    }
    bool ok = mpDirectory && temp;

    // Set aside in "Temp" the content the target keeps; the rest goes.
    for (auto it = mLocalFiles.begin(); ok && it != mLocalFiles.end();) {
        const String& name = it->first;
        const String& md5 = it->second;
        mpDirectory->SetFileAccess(name, 1);
        // "Temp" needs one file per MD5. Of two local files with the same content, the first is
        // moved there and the second is deleted.
        if (!target.ContainsMd5(md5) || temp->ExistFile(md5)) {
            DeleteIfExists(mpDirectory, name);
            it = mLocalFiles.erase(it);
        } else if (mpDirectory->ExistFile(name)) {
            ok = MoveAs(mpDirectory, name, md5, temp);
            // `name` and `md5` refer into this map element, so it is erased only after their last
            // use.
            it = ok ? mLocalFiles.erase(it) : std::next(it);
        } else {
            ++it;
        }
    }
    // Every file has been moved, deleted or found absent, so the map restarts empty and is
    // refilled as entries are placed.
    if (ok)
        mLocalFiles.clear();

    // Shared content: the newer entries get copies, the oldest takes the file.
    for (const auto& [md5, newest] : target.GetByMd5()) {
        if (!ok)
            break;
        // With three entries sharing one MD5, the first two are copied and the third takes the
        // file itself, leaving nothing behind in "Temp".
        for (const FileInfo* entry = newest; ok && entry; entry = entry->mpNextSameMd5) {
            // MoveAs and CopyAs fail on an existing name, so a file in the way goes first.
            if (mpDirectory->ExistFile(entry->mName)) {
                mpDirectory->SetFileAccess(entry->mName, 1);
                DeleteIfExists(mpDirectory, entry->mName);
            }
            const bool last = entry->mpNextSameMd5 == nullptr;
            ok = last ? MoveAs(temp, md5, entry->mName, mpDirectory) : CopyAs(temp, md5, entry->mName, mpDirectory);
            if (ok)
                mLocalFiles[entry->mName] = md5;
        }
    }

    // Comes after the loops that read the target, and before Commit takes the tag from mInstalled.
    if (&target != &mInstalled)
        mInstalled = target;
    if (ok)
        ConsolePrintf(2, nullptr, "SyncFs: New version of '%s' detected, update successful\n", mName.c_str());
    else
        ConsolePrintf(0, nullptr, "SyncFs: New version of '%s' detected, update FAILED\n", mName.c_str());
    SetState(ok ? eValid : eInvalid);
    return ok;
}

void FileSystem::PrepareForMount()
{
    if (!mpDirectory)
        return;
    mpDirectory->SetDisabled(false, true, String());
    mpDirectory->MountArchives();
    std::set<String> names;
    mpDirectory->GetFiles(names, "*.*");
    // Names from the folder and from the manifest are both uncached, so that later loads read the
    // new files instead of objects made from the old ones.
    for (const String& name : names)
        UncacheObject(name);
    for (const FileInfo* entry : mInstalled.GetEntries())
        UncacheObject(entry->mName);
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetCurrentLocation(FileSysBase::eGameDataLocation);
}

void FileSystem::EraseLocalFiles()
{
    if (mpDirectory) {
        mpDirectory->SetDisabled(false, true, String());
        mpDirectory->UnmountChildren();
        for (const auto& [name, md5] : mLocalFiles) {
            mpDirectory->SetFileAccess(name, 1);
            DeleteIfExists(mpDirectory, name);
        }
    }
    // The map is emptied along with the folder; mInstalled is left as it was.
    mLocalFiles.clear();
    SetState(eInvalid);
}

} // namespace SyncFs
