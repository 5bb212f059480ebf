/*
 * Presents one POSIX folder as a node of the engine's directory tree, translating backslash paths
 * to disk paths. Operations such as copying, deleting and access bits find their files through
 * ResolveName. Rescan and CreateSubdirectory add child nodes for folders on disk. The Find calls
 * share one search state per node: a First call fills it from a listing, and Next calls continue
 * it until an empty string marks the end. Symbol lookups try a cache common to all nodes, then the
 * node's own name map, then the base class.
 */
#include "filesys/DirectoryPosix.h"

#include <map>
#include <mutex>

#include "core/console/ConsoleBase.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "Platform/os/PosixError.h"

namespace fs = PosixFileSystem;

namespace {

std::string_view View(const String& s)
{
    // Points into the String's own characters, so it must not outlive the String or a change to
    // it.
    return std::string_view(s.data(), s.size());
}

bool HasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

std::string PosixOf(const String& enginePath)
{
    return fs::ToPosix(View(enginePath));
}

// The last Symbol looked up in any folder. Valid while no folder was changed
// by the engine since it was filled.
struct LookupCache {
    // Held while the other fields are read or written, since all folders share the one cache.
    std::mutex lock;
    Symbol name;
    bool found = false;
    FileSys_Directory* directory = nullptr;
    String fileName;
    // Starts at the largest value, so that an unfilled cache does not pass for a current one.
    uint64_t changeCount = ~uint64_t(0);
};

LookupCache& Cache()
{
    static LookupCache cache;
    return cache;
}

} // namespace

DirectoryPosix::~DirectoryPosix()
{
    CloseSearch();
    mNameMap.clear();
    // The cache holds a plain pointer to the folder that answered last. It is forgotten here, or a
    // later lookup of the same name would return a destroyed folder.
    LookupCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.lock);
    if (cache.directory == this) {
        cache.name = Symbol();
        cache.found = false;
        cache.directory = nullptr;
        cache.fileName.clear();
    }
}

void DirectoryPosix::SetPath(const String& path)
{
    std::string engine = fs::NormalizeEngine(View(path));
    // Keeps the rule that a path which is not empty ends in a backslash; other methods append
    // names to mPath directly. "data\sub" is stored as "data\sub\".
    if (!engine.empty() && engine.back() != '\\')
        engine += '\\';
    mPath = engine;
}

std::string DirectoryPosix::GetPosixPath() const
{
    return PosixOf(mPath);
}

std::string DirectoryPosix::ResolveName(const String& name) const
{
    // The empty string means a refused name. GetFileInfo, Transfer, DeleteFile and the access
    // calls test for it before they touch the disk.
    if (!fs::IsContainedName(View(name)))
        return std::string();
    return fs::Resolve(GetPosixPath(), View(name));
}

bool DirectoryPosix::MakeCurrent()
{
    // The thread's current directory only: the process's folder never moves.
    if (!fs::IsFolder(GetPosixPath()))
        return false;
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetThreadDirectory(this);
    return true;
}

void DirectoryPosix::Rescan()
{
    MakeCurrent();
    // Keyed by the lower-case path: folders whose names differ only in case become one child, the
    // last listed, and children are added in sorted order whatever the order of the listing.
    std::map<String, String> subfolders;
    if (auto listing = fs::List(GetPosixPath())) {
        for (const fs::Entry& e : *listing) {
            // Hidden folders stay out; links are not followed, so a loop cannot recurse.
            if (!e.isFolder || e.isHidden || e.isLink)
                continue;
            const String path = mPath + String(fs::ToEngine(e.name)) + "\\";
            subfolders[LowerCopy(path)] = path;
        }
    }
    // Children already mounted are kept as they are, and nothing is unmounted here, even when its
    // folder is gone from the disk.
    for (const auto& [lower, path] : subfolders) {
        bool mounted = false;
        for (FileSys_Directory* child : mChildren)
            if (LowerCopy(child->GetPath()) == lower)
                mounted = true;
        if (mounted)
            continue;
        DirectoryPosix* child = new DirectoryPosix;
        child->Init(path, true, mFlags);
        AddChild(child, false);
    }
}

FileSys_Directory* DirectoryPosix::CreateSubdirectory(const String& name)
{
    if (!fs::IsContainedName(View(name)))
        return nullptr;
    const String full = mPath + name + "\\";
    MakeCurrent();
    const std::string resolved = ResolveName(name);
    if (!fs::CreateFolders(resolved))
        return nullptr;
    // The disk folder may be new while its node is not, so a mounted node is returned instead of
    // adding a second one for the same path.
    if (FileSys_Directory* existing = FindDirectoryByPath(full))
        return existing;
    // Confirms that the folder shows up as a visible one before it is mounted. This uses the
    // node's only search state, so a search in progress is lost, and the one started here is
    // closed below.
    if (FindFirstEntry(name).empty())
        return nullptr;
    CloseSearch();
    DirectoryPosix* child = new DirectoryPosix;
    child->Init(full, true, 0);
    child->SetDisabled(IsDisabled(), false, String());
    child->SetFlags(uint32_t(GetAccessMode()));
    AddChild(child, false);
    return child;
}

FileSys_Directory* DirectoryPosix::FindDirectoryByPath(const String& pathIn)
{
    if (pathIn.empty())
        return nullptr;
    String path(fs::NormalizeEngine(View(pathIn)));
    path.ToLower();
    String mine = LowerCopy(mPath);
    // A bare name is compared with the last part of this folder's path: for "data\sub\" the
    // trailing backslash goes, the rest is cut after the last one, and "sub" matches. A path
    // holding a backslash must equal the whole of mPath, apart from case.
    if (path.find('\\') == String::npos) {
        String trimmed = mine;
        if (!trimmed.empty() && trimmed.back() == '\\')
            trimmed.pop_back();
        const size_t slash = trimmed.rfind('\\');
        mine = slash == String::npos ? trimmed : String(trimmed.substr(slash + 1));
    }
    if (path == mine)
        return this;
    // Depth first, this folder before its children: when several folders share a bare name, the
    // first one met wins. The children get the path as it came and normalize it themselves.
    for (FileSys_Directory* child : mChildren)
        if (FileSys_Directory* found = child->FindDirectoryByPath(pathIn))
            return found;
    return nullptr;
}

bool DirectoryPosix::ExistFile(const String& name)
{
    if (!fs::IsContainedName(View(name)))
        return false;
    if (!HasWildcard(View(name)))
        return fs::Exists(ResolveName(name));
    // A pattern: true when some entry of its folder matches.
    const String folder = name.Directory();
    const String leaf = name.FileName();
    // Wildcards work in the last part only; a pattern in the folder part matches nothing.
    if (HasWildcard(View(folder)))
        return false;
    const std::string posixFolder = folder.empty() ? GetPosixPath() : ResolveName(folder);
    auto listing = fs::List(posixFolder);
    if (!listing)
        return false;
    // Folders and hidden entries count as well, unlike in the searches of NextMatch, which filter
    // by kind.
    for (const fs::Entry& e : *listing)
        if (fs::MatchesPattern(View(leaf), e.name))
            return true;
    return false;
}

FileInterface* DirectoryPosix::OpenFile(const String& name, int mode)
{
    if (IsDisabled())
        return nullptr;
    // Only the file-name part counts: the file is opened in this folder itself.
    const String fileName = name.FileName();
    if (fileName.empty() || !fs::IsContainedName(View(fileName)))
        return nullptr;
    FilePosix* file = new FilePosix;
    if (file->Open(mPath + fileName, mode, uint32_t(GetAccessMode()))) {
        file->SetDirectory(this);
        return file;
    }
    CloseFile(file);
    return nullptr;
}

bool DirectoryPosix::GetFileInfo(const String& name, FileInfo* out)
{
    if (!out)
        return false;
    const std::string path = ResolveName(name);
    return !path.empty() && fs::GetFileTimes(path, &out->mLastWriteTime, &out->mCreationTime);
}

bool DirectoryPosix::CopyFile(const String& name, FileSys_Directory* target)
{
    // The new name is the file-name part alone, so "sub\a.txt" arrives in the target as "a.txt".
    return CopyFile(name, name.FileName(), target);
}

bool DirectoryPosix::MoveFile(const String& name, FileSys_Directory* target)
{
    return MoveFile(name, name.FileName(), target);
}

bool DirectoryPosix::CopyFile(const String& name, const String& newName, FileSys_Directory* target)
{
    return Transfer(name, newName, target, false);
}

bool DirectoryPosix::MoveFile(const String& name, const String& newName, FileSys_Directory* target)
{
    return Transfer(name, newName, target, true);
}

bool DirectoryPosix::Transfer(const String& name, const String& newName, FileSys_Directory* target, bool move)
{
    const char* failure = move ? "Failed to move file: " : "Failed to copy file: ";
    // No target means this folder, which makes a move a rename. Another kind of directory has no
    // ResolveName to give a disk path, so the cast fails and the transfer is refused.
    DirectoryPosix* destination = target ? dynamic_cast<DirectoryPosix*>(target) : this;
    if (!destination) {
        ConsolePrintf(0, "FileSystem", "%s%s (Invalid type of target directory)\n", failure, SystemPath(name).c_str());
        return false;
    }
    const std::string source = ResolveName(name);
    const std::string dest = destination->ResolveName(newName);
    // Both names must resolve before anything is moved or copied; a refused name takes the same
    // failure path as a failed operation.
    const bool ok =
        !source.empty() && !dest.empty() && (move ? fs::MoveFile(source, dest) : fs::CopyFile(source, dest));
    if (!ok)
        ConsolePrintf(0, "FileSystem", "%s%s\n", failure, SystemPath(name).c_str());
    return ok;
}

bool DirectoryPosix::DeleteFile(const String& name)
{
    const std::string path = ResolveName(name);
    if (!path.empty() && fs::DeleteFile(path))
        return true;
    // No file call was made for a refused name, so an error code is set by hand before the report.
    if (path.empty())
        PosixError::SetLast(87);
    ConsolePrintf(0, "FileSystem", "Unable to delete file: %s\n", SystemPath(mPath + name).c_str());
    FormatWindowsError();
    return false;
}

void DirectoryPosix::CloseSearch()
{
    mSearchKind = SearchKind::None;
    mpSearchListing.reset();
    mSearchIndex = 0;
    mSearchPattern.clear();
    mSearchPrefix.clear();
}

bool DirectoryPosix::StartSearch(SearchKind kind, const String& fullPattern)
{
    // The old search goes first, so after a failed start NextMatch finds none and returns an empty
    // string instead of continuing the earlier one.
    CloseSearch();
    if (IsDisabled())
        return false;
    // The leaf alone is matched as a pattern; the folder is taken literally and its listing is
    // what the search walks.
    const String folder = fullPattern.Directory();
    const String leaf = fullPattern.FileName();
    const std::string posixFolder = PosixOf(folder);
    std::string resolved;
    // An absolute path is resolved from "/" without its leading slash, so "/data/x" becomes
    // "data/x" under the root; a relative one starts at the current folder.
    if (!posixFolder.empty() && posixFolder[0] == '/')
        resolved = fs::ResolvePosix("/", std::string_view(posixFolder).substr(1));
    else
        resolved = fs::ResolvePosix("./", posixFolder);
    auto listing = fs::List(resolved);
    if (!listing)
        return false;
    mSearchKind = kind;
    mpSearchListing = listing;
    mSearchIndex = 0;
    mSearchPattern = leaf.ToStdString();
    mSearchPrefix = folder;
    return true;
}

String DirectoryPosix::NextMatch()
{
    if (IsDisabled() || mSearchKind == SearchKind::None || !mpSearchListing)
        return String();
    while (mSearchIndex < mpSearchListing->size()) {
        // The index moves on before the tests, so the next call resumes after this entry whether
        // or not it was returned.
        const fs::Entry& e = (*mpSearchListing)[mSearchIndex++];
        if (!fs::MatchesPattern(mSearchPattern, e.name))
            continue;
        // An entry search yields visible folders as prefix, name and backslash, ready to be used
        // as a path. A file search yields the bare name, hidden files included.
        if (mSearchKind == SearchKind::Entries) {
            if (e.isFolder && !e.isHidden)
                return mSearchPrefix + String(fs::ToEngine(e.name)) + "\\";
        } else if (!e.isFolder) {
            return String(e.name);
        }
    }
    // The end closes the search, so further calls keep returning an empty string until a new First
    // call.
    CloseSearch();
    return String();
}

String DirectoryPosix::FindFirstEntry(const String& pattern)
{
    if (!StartSearch(SearchKind::Entries, mPath + pattern))
        return String();
    return NextMatch();
}

String DirectoryPosix::FindNextEntry(const String&)
{
    // The argument is unused: pattern and kind were fixed by the First call, and whichever search
    // was started last on this folder is the one continued.
    return NextMatch();
}

String DirectoryPosix::FindFirstFile(const String& pattern)
{
    // A pattern with a separator is searched where it points, not below this folder.
    const String full = pattern.HasPathSeparator() ? pattern : mPath + pattern;
    if (!StartSearch(SearchKind::Files, full))
        return String();
    return NextMatch();
}

String DirectoryPosix::FindNextFile(const String&)
{
    return NextMatch();
}

int DirectoryPosix::GetFileAccess(const String& name)
{
    const std::string path = ResolveName(name);
    // A refused name reads as no access at all.
    return path.empty() ? 0 : fs::GetAccess(path);
}

bool DirectoryPosix::SetFileAccess(const String& name, int bits)
{
    const std::string path = ResolveName(name);
    // The lowest bit alone decides: 3 makes the file writable, 2 makes it read-only.
    return !path.empty() && fs::SetWritable(path, (bits & 1) != 0);
}

bool DirectoryPosix::ClearDirectory()
{
    // The child nodes stand for folders about to be removed, and an open search holds a listing of
    // them, so both go before the disk is touched.
    DeleteChildren();
    CloseSearch();
    const std::string folder = GetPosixPath();
    bool ok = fs::RemoveTree(folder);
    if (!ok)
        FormatWindowsError();
    // The call stands before the "&&" so that the folder is created again even when the removal
    // failed; the failure still reaches the caller.
    ok = fs::CreateFolder(folder) && ok;
    return ok;
}

bool DirectoryPosix::FindFileBySymbol(SymbolLookup& lookup)
{
    if (IsDisabled())
        return false;
    LookupCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.lock);
        // Any change counted since the cache was filled makes it stale. A hit may name a folder
        // other than this one, as the last answer of any folder is kept.
        if (cache.changeCount == fs::GetChangeCount() && cache.name == lookup.mName && cache.found) {
            lookup.mbFound = true;
            lookup.mpDirectory = cache.directory;
            lookup.mFileName = cache.fileName;
            return true;
        }
    }
    auto listing = fs::List(GetPosixPath());
    // The map is rebuilt when the listing is another object than the one it was made from, so
    // repeated lookups in an unchanged folder cost one search of the map.
    if (listing != mpNameMapListing || mNameMap.empty()) {
        mNameMap.clear();
        // A placeholder that keeps the map from being empty, so a folder without files is not
        // mapped again at each lookup.
        mNameMap.emplace(Symbol(), String());
        if (listing)
            for (const fs::Entry& e : *listing)
                if (!e.isFolder && !e.isHidden)
                    mNameMap.emplace(Symbol(e.name.c_str()), String(e.name));
        mpNameMapListing = listing;
    }
    // An empty symbol would find the placeholder and report a file without a name, so it is
    // treated as not found.
    auto it = lookup.mName == Symbol() ? mNameMap.end() : mNameMap.find(lookup.mName);
    if (it != mNameMap.end()) {
        {
            std::lock_guard<std::mutex> lock(cache.lock);
            cache.name = lookup.mName;
            cache.found = true;
            cache.directory = this;
            cache.fileName = it->second;
            cache.changeCount = fs::GetChangeCount();
        }
        lookup.mbFound = true;
        lookup.mpDirectory = this;
        lookup.mFileName = it->second;
        return true;
    }
    return FileSys_Directory::FindFileBySymbol(lookup);
}

FileInterface* DirectoryPosix::OpenFileBySymbol(const Symbol& name, int mode)
{
    if (IsDisabled())
        return nullptr;
    SymbolLookup lookup;
    lookup.mName = name;
    // The lookup can answer with another folder, from the cache for instance; OpenFile opens in
    // this one, so such an answer is refused.
    if (!FindFileBySymbol(lookup) || lookup.mpDirectory != this)
        return nullptr;
    return OpenFile(lookup.mFileName, mode);
}
