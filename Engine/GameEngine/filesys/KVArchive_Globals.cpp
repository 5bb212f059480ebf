/*
 * Provides the mounter that turns an archive name into a KVArchive directory, and opens the global
 * archives found under a given path. InitGlobalArchives registers the "global" folder with the
 * root, opens each matching archive in it, and then either hands the folder to an owner or keeps
 * it in gUnownedGlobalDirectory. If nothing matches, the folder is taken out again and deleted.
 */
#include "core/console/ConsoleBase.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "filesys/SystemPath.h"

namespace {

class KVArchiveMounts : public FileSysMounts {
public:
    FileSys_Directory* MountArchive(FileSys_Directory*, const String& name, uint32_t flags) override
    {
        auto* archive = new KVArchive;
        archive->SetFlags(flags);
        archive->Open(name);
        return archive;
    }
};

} // namespace

FileSysMounts& KVArchive::GetMounts()
{
    static KVArchiveMounts sMounts;
    return sMounts;
}

namespace {

// The "global" directory kept for KVArchive::ReleaseAll when no owner took it.
FileSys_Directory* gUnownedGlobalDirectory = nullptr;

} // namespace

void KVArchive::DeleteUnownedGlobalDirectory()
{
    delete gUnownedGlobalDirectory;
    // Cleared so that a second call deletes null, which does nothing.
    gUnownedGlobalDirectory = nullptr;
}

int InitGlobalArchives(const String& path, void (*owner)(FileSys_Directory* directory))
{
    auto* dir = new DirectoryPosix;
    dir->Init(path + "global\\", false, 2);
    ConsolePrintf(1, nullptr, "InitGlobalArchives: path is %s\n", SystemPath(dir->GetPath()).c_str());
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->AddDirectory(dir, true);
    int found = 0;
    for (String name = dir->FindFirstFile("global*.kvarch"); !name.empty();
         name = dir->FindNextFile("global*.kvarch")) {
        ConsolePrintf(0, nullptr, "Found global archive: %s\n", name.c_str());
        auto* archive = new KVArchive;
        archive->Open(dir->GetPath() + name);
        archive->SetGlobal(true);
        ++found;
    }
    if (found > 0) {
        ConsolePrintf(0, nullptr, "Found global archives...adding global directory\n");
        if (owner) {
            owner(dir);
        } else {
            // An earlier call may have left its directory here; it is deleted before the pointer
            // is overwritten, or it would leak.
            KVArchive::DeleteUnownedGlobalDirectory();
            gUnownedGlobalDirectory = dir;
        }
    } else {
        // The root was given this pointer above, so it has to drop the directory before the
        // delete.
        ConsolePrintf(1, nullptr, "No global archives found\n");
        if (FileSysBase::GetRoot())
            FileSysBase::GetRoot()->RemoveDirectory(dir);
        delete dir;
    }
    return found;
}
