/*
 * Maps engine paths, which use backslashes and ignore case, onto POSIX paths, and carries out file
 * operations on them. Resolve converts a path and, when the exact spelling is missing, walks it
 * one component at a time through List, which caches a sorted listing per folder. A cached listing
 * is reused only while the folder's time, device and inode are unchanged; operations here that add
 * or remove names also drop the folder's entry and raise a change count. One mutex guards the
 * cache, and listings are handed out as shared pointers to const, so a caller holding one keeps it
 * after its entry is dropped.
 */
#include "Platform/PosixFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/PosixError.h"
#include "Platform/PosixFile.h"

namespace PosixFileSystem {
namespace {

// A listing with the folder state it was read under. Device and inode are compared as well as the
// time, since another folder moved to the same path could carry the same time.
struct CachedListing {
    struct timespec mtime {};
    dev_t dev = 0;
    ino_t ino = 0;
    bool racy = false; // listed in the same clock tick as the last change: list again next time
    std::shared_ptr<const Listing> entries;
};

std::mutex gCacheMutex;
std::atomic<uint64_t> gChangeCount{0};
std::unordered_map<std::string, CachedListing> gCache;

// Folds ASCII letters only and ignores the locale; the bytes of a UTF-8 sequence pass unchanged,
// so accented letters still differ by case.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Gives "a" and "a/" one cache key. An empty folder becomes "./", the key that InvalidateParent
// uses for a bare file name.
std::string FolderKey(const std::string& folder)
{
    if (folder.empty())
        return "./";
    return folder.back() == '/' ? folder : folder + "/";
}

std::shared_ptr<const Listing> ReadFolder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return nullptr;
    auto entries = std::make_shared<Listing>();
    const int dirFd = ::dirfd(dir);
    while (struct dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        Entry e;
        e.name = name;
        e.folded = FoldCase(e.name);
        e.isHidden = name[0] == '.';
        if (d->d_type == DT_DIR) {
            e.isFolder = true;
        } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            // Some file systems report no entry type, and a link must be followed to learn whether
            // it leads to a folder, so only these entries cost extra calls. A dangling link fails
            // the second one and counts as no folder.
            struct stat lst {};
            e.isLink =
                d->d_type == DT_LNK || (::fstatat(dirFd, name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode));
            struct stat st {};
            e.isFolder = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries->push_back(std::move(e));
    }
    ::closedir(dir);
    // FindEntry's binary search needs the order by folded name. Ties are broken by the real name,
    // so the pick between "A.txt" and "a.txt" does not depend on the order in which readdir
    // returns them.
    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    return entries;
}

// The entry matching a name ignoring case: the exact spelling when there is one,
// else the first in listing order.
const Entry* FindEntry(const Listing& listing, std::string_view name)
{
    const std::string folded = FoldCase(name);
    // Lands on the first of the entries with this folded name. With "README" and "Readme" on disk,
    // "Readme" finds itself, while "readme" gets "README", which sorts first.
    auto it = std::lower_bound(listing.begin(), listing.end(), folded,
                               [](const Entry& e, const std::string& key) { return e.folded < key; });
    const Entry* first = nullptr;
    for (; it != listing.end() && it->folded == folded; ++it) {
        if (!first)
            first = &*it;
        if (it->name == name)
            return &*it;
    }
    return first;
}

// The walk reports a folder as FTW_DP after its contents, when rmdir can succeed. Links are
// unlinked like files, and a nonzero answer stops the walk.
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*)
{
    const int rc = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
    return rc == 0 ? 0 : -1;
}

} // namespace

// Undoes ToEngine: a backslash becomes a slash, and an escape pair becomes the host byte it stands
// for. An escape byte without a known code after it is kept as it is.
std::string ToPosix(std::string_view enginePath)
{
    std::string out;
    out.reserve(enginePath.size());
    for (size_t i = 0; i < enginePath.size(); ++i) {
        const char c = enginePath[i];
        if (c == '\\') {
            out += '/';
        } else if (c == kHostByteEscape && i + 1 < enginePath.size() &&
                   (enginePath[i + 1] == kHostBackslash || enginePath[i + 1] == kHostEscape)) {
            out += enginePath[++i] == kHostBackslash ? '\\' : kHostByteEscape;
        } else {
            out += c;
        }
    }
    return out;
}

// A host name may itself contain a backslash, which would read as a separator in an engine path,
// so it is written as an escape pair. The escape byte is escaped too, which lets ToPosix give back
// exactly the original bytes.
std::string ToEngine(std::string_view posixPath)
{
    std::string out;
    out.reserve(posixPath.size());
    for (char c : posixPath) {
        if (c == '/') {
            out += '\\';
        } else if (c == '\\' || c == kHostByteEscape) {
            out += kHostByteEscape;
            out += c == '\\' ? kHostBackslash : kHostEscape;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ToEngineFolder(std::string_view posixFolder)
{
    std::string out = ToEngine(posixFolder);
    // An empty folder stays empty; adding a separator would turn it into a root path.
    if (!out.empty() && out.back() != '\\')
        out += '\\';
    return out;
}

std::string NormalizeEngine(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string FoldCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Fold(c);
    return out;
}

bool IsContainedName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    // Catches drive prefixes such as "c:", with or without a separator after them.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    if (HasParentComponent(name))
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Splits at both kinds of separator and compares whole components, so "a\..\b" is caught while
// "a..b" and "..." are not.
bool HasParentComponent(std::string_view name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// On a mismatch the last star takes one more character and matching resumes after it. With "*ab"
// on "aab", the star first takes nothing and "b" fails against the second "a"; the star then takes
// the first "a" and the rest fits. Going back to earlier stars is never needed. A "?" does not
// match a dot.
static bool GlobMatch(std::string_view p, std::string_view n)
{
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (pi < p.size() && ((p[pi] == '?' && n[ni] != '.') || Fold(p[pi]) == Fold(n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    if (GlobMatch(pattern, name))
        return true;
    const bool dotless = name.find('.') == std::string_view::npos;
    // Past this point the name has no dot, which is why "*." takes "readme" but not "a.txt".
    if (!dotless)
        return false;
    // "*.*" and "x.*" take names without an extension; "x." asks for exactly those.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    if (pattern.size() >= 2 && pattern.back() == '.')
        return GlobMatch(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

std::shared_ptr<const Listing> List(const std::string& folderIn)
{
    const std::string folder = FolderKey(folderIn);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // Must run without gCacheMutex held, as Invalidate takes it and it is not recursive.
        Invalidate(folder);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        auto it = gCache.find(folder);
        if (it != gCache.end() && !it->second.racy && SameTime(it->second.mtime, st.st_mtim) &&
            it->second.dev == st.st_dev && it->second.ino == st.st_ino)
            return it->second.entries;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The folder is read outside the lock so that a slow disk does not hold up other threads; two
    // of them may read the same folder, and the later store wins. The time stored is the one taken
    // before reading, so a change made meanwhile shows as a different time at the next call.
    auto entries = ReadFolder(folder);
    if (!entries)
        return nullptr;
    CachedListing cached;
    cached.mtime = st.st_mtim;
    cached.dev = st.st_dev;
    cached.ino = st.st_ino;
    // Folder times move in coarse ticks: a change in the same tick as this
    // listing would not show in the time, so such a listing is not trusted.
    const int64_t sinceChangeNs =
        (int64_t(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL + (now.tv_nsec - st.st_mtim.tv_nsec);
    // The limit is 50 ms: a change 20 ms ago gives 20000000 and marks the listing racy, one a
    // second ago does not. A folder time ahead of the clock gives a negative value and is racy as
    // well.
    cached.racy = sinceChangeNs < 50000000LL;
    cached.entries = entries;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache[folder] = std::move(cached);
    return entries;
}

// Rises with each invalidation, even when nothing was cached. Changes made by other processes do
// not raise it.
uint64_t GetChangeCount()
{
    return gChangeCount.load(std::memory_order_acquire);
}

void Invalidate(const std::string& folder)
{
    gChangeCount.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache.erase(FolderKey(folder));
}

void InvalidateParent(const std::string& path)
{
    std::string p = path;
    // Without this, "a/b/" would name "a/b/" itself as the parent instead of "a/".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    Invalidate(slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1));
}

std::string Resolve(const std::string& folder, std::string_view relative)
{
    return ResolvePosix(folder, ToPosix(relative));
}

std::string ResolvePosix(const std::string& folderIn, std::string_view relative)
{
    const std::string folder = FolderKey(folderIn);
    const std::string rel(relative);
    std::string exact = folder + rel;
    struct stat st {};
    // The exact spelling wins without reading a folder. lstat also finds a dangling link, which
    // stat would report as missing.
    if (::lstat(exact.c_str(), &st) == 0)
        return exact;

    std::string current = folder;
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        const bool last = end == std::string::npos;
        if (last)
            end = rel.size();
        const std::string_view component(rel.data() + start, end - start);
        if (!component.empty()) {
            const Entry* found = nullptr;
            if (auto listing = List(current))
                found = FindEntry(*listing, component);
            // With "Sub" on disk, "SUB/New.txt" under "data/" becomes "data/Sub/New.txt", so a new
            // file lands in the existing folder. Listings leave out "." and "..", so the walk also
            // ends at those.
            if (!found) {
                // Nothing of that name: the rest is kept as given.
                current.append(rel, start, std::string::npos);
                return current;
            }
            current += found->name;
        }
        if (!last)
            current += '/';
        start = end + 1;
    }
    return current;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0) {
        InvalidateParent(path);
        return true;
    }
    // A folder that is already there counts as success, also when another process made it a moment
    // ago; a file of that name does not.
    if (errno == EEXIST && IsFolder(path))
        return true;
    PosixError::SetLastFromErrno(errno);
    return false;
}

bool CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t start = 0;
    // Takes each prefix in turn: "/a/b" gives "", which is skipped, then "/a" and "/a/b". After a
    // failure the folders already made stay.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        partial = path.substr(0, end);
        if (!partial.empty() && !IsFolder(partial) && !CreateFolder(partial))
            return false;
        start = end + 1;
    }
    return true;
}

bool CopyFile(const std::string& source, const std::string& destination)
{
    PosixFile in;
    if (!in.Open(source, PosixFile::eModeRead))
        return false;
    PosixFile out;
    if (!out.Open(destination, PosixFile::eModeWrite))
        return false;
    char buffer[65536];
    for (;;) {
        const int64_t n = in.Read(buffer, sizeof(buffer));
        if (n <= 0)
            break;
        // A short write gives up the copy and leaves an old destination as it was.
        if (out.Write(buffer, n) != n) {
            out.Abandon();
            return false;
        }
    }
    // The copy takes the destination's place only once it reads back as the source.
    const auto sameAsSource = [&](PosixFile& written) {
        std::vector<char> a(65536), b(65536);
        if (in.Seek(0, 0) != 0)
            return false;
        for (;;) {
            const int64_t n = in.Read(a.data(), int64_t(a.size()));
            // Block lengths must agree as well as bytes, so a copy that is longer or shorter than
            // the source fails. The written file is read from its current position; only the
            // source is rewound here.
            if (written.Read(b.data(), int64_t(b.size())) != n || std::memcmp(a.data(), b.data(), size_t(n)) != 0)
                return false;
            if (n == 0)
                return true;
        }
    };
    struct stat st {};
    if (::stat(source.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        // The copy keeps the read-only state; it is set after the bytes are in.
        if (!out.Close(sameAsSource))
            return false;
        ::chmod(destination.c_str(), st.st_mode & 07555);
        return true;
    }
    return out.Close(sameAsSource);
}

bool MoveFile(const std::string& source, const std::string& destination)
{
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    // RENAME_NOREPLACE makes the kernel check and rename in one step, so a destination that
    // appears at the last moment is not overwritten.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without no-replace renames: a hard link refuses an existing name.
            if (::link(source.c_str(), destination.c_str()) == 0) {
                ::unlink(source.c_str());
                err = 0;
            } else {
                err = errno;
            }
        }
        // A separate test rather than an else, because the link attempt above can end in EXDEV
        // too. Files on different file systems cannot be renamed, so they are copied and the
        // source is removed.
        if (err == EXDEV) {
            if (Exists(destination)) {
                err = EEXIST;
            } else if (CopyFile(source, destination)) {
                ::unlink(source.c_str());
                err = 0;
            } else {
                // Returns directly, since err is still EXDEV and would replace whatever error the
                // copy recorded.
                return false;
            }
        }
        if (err != 0) {
            PosixError::SetLastFromErrno(err);
            return false;
        }
    }
    InvalidateParent(source);
    InvalidateParent(destination);
    return true;
}

bool DeleteFile(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a link to a folder passes and is itself removed, not the
    // folder.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        PosixError::SetLast(5);
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    InvalidateParent(path);
    return true;
}

// Counts steps of 100 ns from 1601: the Unix epoch itself becomes 116444736000000000. Anything
// under 100 ns is cut off.
static uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kEpochDelta = 11644473600LL; // 1601-01-01 to 1970-01-01
    return uint64_t((seconds + kEpochDelta) * 10000000LL + nanoseconds / 100);
}

bool GetFileTimes(const std::string& path, uint64_t* lastWrite, uint64_t* creation)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME | STATX_CTIME, &sx) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    *lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // Without a birth time the status-change time is the closest we have.
    const struct statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    *creation = ToFileTime(born.tv_sec, born.tv_nsec);
    return true;
}

// Bit 1 means writable and bit 2 readable, so 3 is both; a path that cannot be examined gives 0.
int GetAccess(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    int bits = 0;
    // Write bits off is the read-only attribute; root passes access() regardless.
    if ((st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0)
        bits |= 1;
    if (::access(path.c_str(), R_OK) == 0)
        bits |= 2;
    return bits;
}

bool SetWritable(const std::string& path, bool writable)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    // Turning writing off clears the bit for owner, group and others, but turning it on sets the
    // owner's only: 0664 becomes 0444 and then 0644.
    const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t(0222));
    if (::chmod(path.c_str(), mode & 07777) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    return true;
}

bool RemoveTree(const std::string& pathIn)
{
    std::string path = pathIn;
    // With a trailing slash lstat would follow a link to a folder; without it the link is seen as
    // a link and refused below.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path == "/") {
        PosixError::SetLast(87);
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        PosixError::SetLastFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        PosixError::SetLast(3);
        return false;
    }
    // FTW_DEPTH visits contents before their folder, as rmdir needs it empty. FTW_PHYS keeps the
    // walk from following links, so their targets outside the tree stay. At most 16 folders are
    // held open at once.
    const int rc = ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    if (rc != 0)
        PosixError::SetLastFromErrno(errno);
    // Runs after a failed walk too, because part of the tree may already be gone.
    gChangeCount.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(gCacheMutex);
    // The slash ends the last component, so removing "a/b" drops "a/b/" and "a/b/c/" but keeps
    // "a/bc/".
    const std::string prefix = path + "/";
    for (auto it = gCache.begin(); it != gCache.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0)
            it = gCache.erase(it);
        else
            ++it;
    }
    const size_t slash = path.rfind('/');
    // The parent's entry is erased directly because Invalidate would lock the mutex already held
    // here.
    gCache.erase(slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
    return rc == 0;
}

} // namespace PosixFileSystem
