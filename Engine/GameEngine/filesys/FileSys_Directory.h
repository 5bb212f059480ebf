#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

class FileInterface;

// A mounted directory of the file system: a disk folder, an archive or a zip
// file. Directories sit in the root's search list and own their children (the
// archives and zip files found in a folder), so a lookup in a folder also
// searches the archives inside it.
class FileSys_Directory : public ListNode<FileSys_Directory, 0> {
public:
    enum Flags : uint32_t {
        eRetryOnMediaErrors = 0x2,
        eFlag04 = 0x4,
        eDisabled = 0x8,
        eFlag40 = 0x40,
    };

    // Last write and creation time, Windows file times (100 ns since 1601).
    struct FileInfo {
        uint64_t mLastWriteTime = 0;
        uint64_t mCreationTime = 0;
    };

    // A lookup of a file by the Symbol of its name.
    struct SymbolLookup {
        Symbol mName;
        bool mbFound = false;
        FileSys_Directory* mpDirectory = nullptr;
        String mFileName;
    };

    // Archives inside archives are mounted to this depth at most.
    static constexpr int kMaxMountDepth = 16;

    FileSys_Directory() = default;
    virtual ~FileSys_Directory();
    FileSys_Directory(const FileSys_Directory&) = delete;
    FileSys_Directory& operator=(const FileSys_Directory&) = delete;

    virtual void Init(const String& path, bool rescan, uint32_t flags);
    virtual String GetPath() const { return mPath; }
    virtual void SetPath(const String& path) { mPath = path; }
    virtual bool MakeCurrent() = 0;
    virtual void SetDisabled(bool disabled, bool recursive, const String& pathFilter);
    virtual bool IsDisabled() const { return (mFlags & eDisabled) != 0; }
    virtual void Rescan() {}
    virtual FileSys_Directory* CreateSubdirectory(const String& name) = 0;
    virtual void AddChild(FileSys_Directory* child, bool atFront);
    virtual void AddChildSorted(FileSys_Directory* child);
    virtual FileSys_Directory* FindDirectoryByPath(const String& path) = 0;
    virtual std::set<String> GetSubdirectoryNames() const;
    virtual void RemoveDirectoryTree() {}
    virtual void MountArchives();
    virtual void UnmountChildren();
    virtual void Reopen();
    virtual bool ExistFile(const String& name) = 0;
    virtual FileInterface* OpenFile(const String& name, int mode) = 0;
    virtual FileInterface* OpenFileAtLocation(int location, int mode);
    virtual bool CloseFile(FileInterface* file);
    virtual bool GetFileInfo(const String& name, FileInfo* out);
    virtual bool PrefetchFile(const String& name, int value);
    virtual bool CopyFile(const String& name, FileSys_Directory* target) = 0;
    virtual bool MoveFile(const String& name, FileSys_Directory* target) = 0;
    virtual bool DeleteFile(const String& name) = 0;
    virtual String FindFirstEntry(const String& pattern) = 0;
    virtual String FindNextEntry(const String& pattern) = 0;
    virtual String FindFirstFile(const String& pattern) = 0;
    virtual String FindNextFile(const String& pattern) = 0;
    // 1 writable, 2 readable.
    virtual int GetFileAccess(const String& name) = 0;
    // 1 makes the file writable, anything else read-only.
    virtual bool SetFileAccess(const String& name, int bits) = 0;
    virtual void GetFilePaths(std::map<String, String>& out, const String& pattern);
    virtual void GetFiles(std::set<String>& out, const String& pattern);
    virtual FileSys_Directory* FindDirectoryContaining(const String& name);
    virtual void GetFileDirectories(std::map<String, std::set<String>>& out, const String& pattern);
    virtual int FindAllDirectoriesContaining(const String& name, std::vector<String>& out);
    virtual bool AcceptsLocation(int) { return false; }
    virtual bool CompleteName(String& name);
    virtual bool HasAvailableSpace(int, int, bool) { return true; }
    virtual void SetFlags(uint32_t flags);
    virtual bool RetriesOnMediaErrors() const { return (mFlags & eRetryOnMediaErrors) != 0; }
    virtual bool IsFlag04Set() const { return (mFlags & eFlag04) != 0; }
    virtual bool IsFlag40Set() const { return (mFlags & eFlag40) != 0; }
    virtual int GetAccessMode() const;
    virtual bool ShouldRetry() const;
    virtual String GetRawPath() const { return mPath; }
    virtual void EndSearch() {}
    // Resolves a name Symbol in this directory or its children; false when none holds it.
    virtual bool FindFileBySymbol(SymbolLookup& lookup);
    virtual FileInterface* OpenFileBySymbol(const Symbol& name, int mode);

    uint32_t GetFlags() const { return mFlags; }
    const std::vector<FileSys_Directory*>& GetChildren() const { return mChildren; }
    // Takes a child out of the list without deleting it; false when it is not one.
    bool RemoveChild(FileSys_Directory* child);

protected:
    void DeleteChildren();

    std::vector<FileSys_Directory*> mChildren;
    uint32_t mFlags = 0;
    String mPath;
};
