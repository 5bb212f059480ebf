#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/text/String.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/TempDir.h"

// Base of fixtures that load through the engine by name: a temporary folder
// mounted as the game-data location of its own file-system root.
class MountedFolderTest : public ::testing::Test {
protected:
    // The engine form of a disk folder: backslashes and a trailing one.
    static String EnginePath(const std::string& posix) { return PosixFileSystem::ToEngineFolder(posix); }

    void MountFolder()
    {
        mpDirectory = new DirectoryPosix;
        mpDirectory->Init(EnginePath(mDir.path()), false, 0);
        mFileSys.AddDirectory(mpDirectory, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpDirectory);
    }

    void UnmountFolder()
    {
        mFileSys.RemoveDirectory(mpDirectory);
        delete mpDirectory;
        mpDirectory = nullptr;
    }

    // Engine path of a file in the mounted folder.
    String FolderFile(const std::string& name) const { return EnginePath(mDir.path()) + name.c_str(); }

    velmora_test::TempDir mDir;
    FileSysBase mFileSys;
    DirectoryPosix* mpDirectory = nullptr;
};
