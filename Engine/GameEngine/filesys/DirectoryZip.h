#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <unzip.h>

#include "core/text/String.h"
#include "filesys/FileSys_Directory.h"

class ZipReadPool;

// A zip file mounted as a read-only directory. Entries are found by their bare
// lower-cased file name (where two entries share one, the later in the central
// directory wins) and opened as FileZip files that inflate while read.
class DirectoryZip : public FileSys_Directory {
public:
    // Where an entry sits in the central directory, and its size once inflated.
    struct zipFileInfo {
        uint64_t mPosInZipDirectory = 0;
        uint64_t mNumOfFile = 0;
        uint32_t mUncompressedSize = 0;
    };
    using EntryMap = std::map<String, zipFileInfo>;

    // The zip is opened by its bare name in the holder; through the whole file
    // system when there is none.
    explicit DirectoryZip(FileSys_Directory* holder = nullptr);
    ~DirectoryZip() override;

    // Reads the entry list of the zip. A zip that cannot be read leaves the
    // directory without entries, with a console line; answers whether it was read.
    bool Open(const String& zipName);
    // The mounter that folders use for the "*.zip" files they hold.
    static FileSys_Directory* Mount(FileSys_Directory* parent, const String& name, uint32_t flags);

    bool MakeCurrent() override { return true; }
    FileSys_Directory* CreateSubdirectory(const String&) override { return nullptr; }
    FileSys_Directory* FindDirectoryByPath(const String& path) override;
    std::set<String> GetSubdirectoryNames() const override { return {}; }
    // Lookups go through FindDirectoryContaining.
    bool ExistFile(const String&) override { return false; }
    FileInterface* OpenFile(const String& name, int mode) override;
    bool CopyFile(const String&, FileSys_Directory*) override { return false; }
    bool MoveFile(const String&, FileSys_Directory*) override { return false; }
    bool DeleteFile(const String&) override { return false; }
    String FindFirstEntry(const String&) override { return String(); }
    String FindNextEntry(const String&) override { return String(); }
    String FindFirstFile(const String& pattern) override;
    String FindNextFile(const String& pattern) override;
    int GetFileAccess(const String&) override { return 2; }
    bool SetFileAccess(const String&, int) override { return false; }
    void GetFilePaths(std::map<String, String>&, const String&) override {}
    void GetFiles(std::set<String>& out, const String& pattern) override;
    FileSys_Directory* FindDirectoryContaining(const String& name) override;
    bool CompleteName(String&) override { return false; }

    const EntryMap& GetEntries() const { return mEntries; }
    const std::set<String>& GetFolders() const { return mFolders; }

private:
    bool Scan(const String& zipName);

    FileSys_Directory* mpHolder;
    unzFile mScanHandle = nullptr;
    EntryMap mEntries;
    EntryMap::const_iterator mSearchCursor;
    std::set<String> mFolders;
    std::shared_ptr<ZipReadPool> mpReadPool;
};
