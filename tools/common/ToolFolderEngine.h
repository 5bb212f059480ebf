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
// directory, with the engine's libraries installed up to kTop (their types
// with them), engine traces kept quiet and a cache to load through.
// `registerTypes` adds the tool's own types after the installed ones.
template <EngineLibrary kTop = EngineLibrary::ePropertySet>
struct ToolFolderEngine {
    EngineInstall<kTop> mInstall;
    QuietEngineTraces mQuiet;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = new DirectoryPosix;
    ObjCacheMgr* mpCache = nullptr;
    std::string mFolder; // absolute when it resolves
    std::string mName;   // the file's name within it

    explicit ToolFolderEngine(const std::string& path, void (*registerTypes)() = nullptr)
    {
        if (registerTypes)
            registerTypes();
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
