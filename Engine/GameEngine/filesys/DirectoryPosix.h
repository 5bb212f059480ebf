#pragma once

#include <map>
#include <memory>
#include <string>

#include "filesys/FileSys_Directory.h"
#include "Platform/os/PosixFileSystem.h"

// A disk folder mounted in the file system. Paths are kept in the engine's form
// (backslashes, a trailing "\") and converted at the OS boundary; names are
// matched ignoring case, listings come in case-folded order, and the process's
// working folder is never changed. Names given to it must stay inside the folder.
class DirectoryPosix : public FileSys_Directory {
public:
    DirectoryPosix() = default;
    ~DirectoryPosix() override;

    // Stores the path in the engine's form: '/' becomes '\', with a trailing '\'.
    void SetPath(const String& path) override;
    bool MakeCurrent() override;
    // Mounts every visible subfolder (links are not followed) as a child.
    void Rescan() override;
    FileSys_Directory* CreateSubdirectory(const String& name) override;
    FileSys_Directory* FindDirectoryByPath(const String& path) override;
    bool ExistFile(const String& name) override;
    FileInterface* OpenFile(const String& name, int mode) override;
    bool GetFileInfo(const String& name, FileInfo* out) override;
    bool CopyFile(const String& name, FileSys_Directory* target) override;
    bool MoveFile(const String& name, FileSys_Directory* target) override;
    bool CopyFile(const String& name, const String& newName, FileSys_Directory* target);
    bool MoveFile(const String& name, const String& newName, FileSys_Directory* target);
    bool DeleteFile(const String& name) override;
    String FindFirstEntry(const String& pattern) override;
    String FindNextEntry(const String& pattern) override;
    String FindFirstFile(const String& pattern) override;
    String FindNextFile(const String& pattern) override;
    int GetFileAccess(const String& name) override;
    bool SetFileAccess(const String& name, int bits) override;
    void EndSearch() override { CloseSearch(); }
    // Through a map from the Symbol of every visible file name to the name. The
    // map follows the folder: changes made by the engine (and those the folder's
    // time shows) are seen at the next lookup.
    bool FindFileBySymbol(SymbolLookup& lookup) override;
    FileInterface* OpenFileBySymbol(const Symbol& name, int mode) override;

    // Deletes the children and everything in the folder, then makes it again, empty.
    bool ClearDirectory();
    void CloseSearch();

    // The folder as a POSIX path ending with '/'.
    std::string GetPosixPath() const;
    // The on-disk path of a name inside this folder; empty when the name would
    // leave the folder.
    std::string ResolveName(const String& name) const;

private:
    enum class SearchKind { None, Entries, Files };

    bool StartSearch(SearchKind kind, const String& fullPattern);
    // Copies or moves a file into a folder directory (this one when none is given).
    bool Transfer(const String& name, const String& newName, FileSys_Directory* target, bool move);
    String NextMatch();

    SearchKind mSearchKind = SearchKind::None;
    std::shared_ptr<const PosixFileSystem::Listing> mpSearchListing;
    size_t mSearchIndex = 0;
    std::string mSearchPattern;
    String mSearchPrefix; // the full pattern up to and including its last separator

    std::map<Symbol, String> mNameMap;
    std::shared_ptr<const PosixFileSystem::Listing> mpNameMapListing;
};
