/*
 * Helpers shared by the file system tests: a path conversion and a directory that exists in memory
 * alone. ListedDirectory answers lookups and listings from a fixed list of names and refuses to
 * open, copy, move or delete, so tests can build directory trees without real archives.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/text/String.h"
#include "filesys/FileSys_Directory.h"
#include "Platform/os/PosixFileSystem.h"

namespace files_test {

// The engine form of a disk path: backslashes, plus a trailing one for a folder.
inline String EnginePath(const std::string& posix, bool folder = true)
{
    return folder ? PosixFileSystem::ToEngineFolder(posix) : PosixFileSystem::ToEngine(posix);
}

// A directory holding a fixed list of names, standing in for an archive.
class ListedDirectory : public FileSys_Directory {
public:
    explicit ListedDirectory(String path, std::vector<String> names = {}) : mNames(std::move(names))
    {
        Init(path, false, 0);
    }
    bool MakeCurrent() override { return true; }
    FileSys_Directory* CreateSubdirectory(const String&) override { return nullptr; }
    // Tries itself first and then the children, depth first. Whole paths are compared without
    // case, so the argument needs the trailing backslash that the stored paths have.
    FileSys_Directory* FindDirectoryByPath(const String& path) override
    {
        if (String(path).ToLower() == String(mPath).ToLower())
            return this;
        for (FileSys_Directory* c : mChildren)
            if (FileSys_Directory* f = c->FindDirectoryByPath(path))
                return f;
        return nullptr;
    }
    // Looks at its own names and not at the children's; searching those is left to the base class.
    bool ExistFile(const String& name) override
    {
        for (const String& n : mNames)
            if (String(n).ToLower() == String(name).ToLower())
                return true;
        return false;
    }
    FileInterface* OpenFile(const String&, int) override { return nullptr; }
    bool CopyFile(const String&, FileSys_Directory*) override { return false; }
    bool MoveFile(const String&, FileSys_Directory*) override { return false; }
    bool DeleteFile(const String&) override { return false; }
    String FindFirstEntry(const String&) override { return String(); }
    String FindNextEntry(const String&) override { return String(); }
    String FindFirstFile(const String& pattern) override
    {
        mCursor = 0;
        return FindNextFile(pattern);
    }
    // Goes on from mCursor, so one listing can run at a time: another FindFirstFile starts the
    // same cursor over. An empty string means the end.
    String FindNextFile(const String& pattern) override
    {
        while (mCursor < mNames.size()) {
            // The cursor moves on before the match is tested, so the next call cannot return the
            // same name again.
            const String& name = mNames[mCursor++];
            if (PosixFileSystem::MatchesPattern(pattern.ToStdString(), name.ToStdString()))
                return name;
        }
        return String();
    }
    // The same answer for any name, listed or not.
    int GetFileAccess(const String&) override { return 2; }
    bool SetFileAccess(const String&, int) override { return false; }

private:
    std::vector<String> mNames;
    size_t mCursor = 0;
};

} // namespace files_test
