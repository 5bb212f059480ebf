#pragma once

#include <cstdint>

#include "core/seams/Swappable.h"
#include "core/text/String.h"

class FileSys_Directory;

// How a folder mounts the archives and zip files it holds. The stand-in
// mounts zip files as DirectoryZip and no archive; the engine installs
// KVArchive's mounting when it is installed (KVArchive::GetMounts), tests
// their own. Each returns the new child directory, or null when it cannot.
class FileSysMounts : public Swappable<FileSysMounts> {
public:
    virtual FileSys_Directory* MountArchive(FileSys_Directory* /*parent*/, const String& /*name*/, uint32_t /*flags*/)
    {
        return nullptr;
    }
    virtual FileSys_Directory* MountZip(FileSys_Directory* parent, const String& name, uint32_t flags);
};
