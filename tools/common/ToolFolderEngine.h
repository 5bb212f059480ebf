#pragma once

#include <climits>
#include <cstdlib>
#include <string>

#include "common/ToolSupport.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/ObjCacheMgr.h"

namespace tool_support {

// The folder of the one file a tool works on, mounted as the only game-data
// directory, with the engine's libraries installed up to kTop, the types of
// those up to kTypesTop (the file's own type may belong to a library the
// tool does not install), engine traces kept quiet and a cache to load
// through.
template <EngineLibrary kTop = EngineLibrary::ePropertySet, EngineLibrary kTypesTop = kTop>
struct ToolFolderEngine {
    static_assert(kTypesTop >= kTop);
    EngineInstallWithTypes<kTop> mInstall;
    QuietEngineTraces mQuiet;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = new DirectoryPosix;
    ObjCacheMgr* mpCache = nullptr;
    std::string mFolder; // absolute when it resolves
    std::string mName;   // the file's name within it

    explicit ToolFolderEngine(const std::string& path)
    {
        RegisterEngineTypes<kTypesTop>();
        const size_t slash = path.rfind('/');
        mFolder = slash == std::string::npos ? "." : path.substr(0, slash);
        mName = slash == std::string::npos ? path : path.substr(slash + 1);
        char real[PATH_MAX];
        if (::realpath(mFolder.c_str(), real))
            mFolder = real;
        mpFolder->Init(EngineFolder(), false, 0);
        mFileSys.AddDirectory(mpFolder, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpFolder);
        mpCache = new ObjCacheMgr;
    }
    ~ToolFolderEngine()
    {
        mpCache->FlushCache();
        delete mpCache;
        mFileSys.RemoveDirectory(mpFolder);
        delete mpFolder;
    }
    ToolFolderEngine(const ToolFolderEngine&) = delete;
    ToolFolderEngine& operator=(const ToolFolderEngine&) = delete;

    String EngineFolder() const { return String(PosixFileSystem::ToEngineFolder(mFolder).c_str()); }
    String EnginePath() const { return EngineFolder() + mName.c_str(); }
};

} // namespace tool_support
