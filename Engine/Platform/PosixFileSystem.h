#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Plain OS access for the engine's folder directories: case-insensitive names on
// a case-sensitive disk, listings in case-folded order, Windows-style wildcards.
// Paths here are POSIX paths ('/'); the engine's '\' paths are converted by
// ToPosix at this boundary. Folder paths end with '/'.
namespace PosixFileSystem {

struct Entry {
    std::string name;   // as on disk
    std::string folded; // A-Z lowered
    bool isFolder = false;
    bool isHidden = false; // a dot name, the POSIX counterpart of the hidden attribute
    bool isLink = false;
};

// A folder's entries ("." and ".." left out), sorted by folded name, then by
// on-disk bytes. Shared and immutable: a changed folder gets a new listing.
using Listing = std::vector<Entry>;

// Host paths keep their own bytes: a backslash that is part of a POSIX name
// (legal on Linux) is carried in the engine's form as kHostByteEscape
// followed by kHostBackslash (the escape byte itself as the escape and
// kHostEscape), so it is never read as a separator. Names inside the game's
// data cannot hold either: they refuse control characters.
constexpr char kHostByteEscape = '\x1C';
constexpr char kHostBackslash = '1';
constexpr char kHostEscape = '0';
std::string ToPosix(std::string_view enginePath);
// The other way: '/' becomes a backslash, and a folder also gets its trailing
// one (an empty path stays empty).
std::string ToEngine(std::string_view posixPath);
std::string ToEngineFolder(std::string_view posixFolder);
// An engine path given with either separator: '/' becomes a backslash and
// nothing else changes.
std::string NormalizeEngine(std::string_view path);
std::string FoldCase(std::string_view text);

// A name relative to a folder that stays inside it: not empty, not absolute, no
// drive prefix, no ".." component, no control characters.
bool IsContainedName(std::string_view name);
// True when a component of the name (split at either slash) is "..".
bool HasParentComponent(std::string_view name);

// Windows matching: '*' any run, '?' one character other than '.', the rest
// case-insensitively; "x.*" also matches "x" and "x." matches only dotless names.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The folder's listing, from the per-folder cache when the folder is unchanged;
// null when the folder cannot be read.
std::shared_ptr<const Listing> List(const std::string& folder);
// Drops a folder's cached listing (the engine changed the folder itself).
void Invalidate(const std::string& folder);
// Counts the changes this process made to folders (every Invalidate).
uint64_t GetChangeCount();
// Invalidates the folder holding a path.
void InvalidateParent(const std::string& path);

// Finds the on-disk spelling of folder + relative, matching every component
// case-insensitively (an exact spelling wins; otherwise the first in listing
// order). Components that do not exist are kept as given.
std::string Resolve(const std::string& folder, std::string_view relative);
// The same for a relative POSIX path, whose bytes are taken as they are.
std::string ResolvePosix(const std::string& folder, std::string_view relative);

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// Creates one folder; an existing folder is fine.
bool CreateFolder(const std::string& path);
// Creates the folder and every missing parent.
bool CreateFolders(const std::string& path);

// Copies through a temporary file and a rename, overwriting the destination
// unless it is read-only. The thread's last error is set on failure.
bool CopyFile(const std::string& source, const std::string& destination);
// Renames; fails when the destination exists.
bool MoveFile(const std::string& source, const std::string& destination);
bool DeleteFile(const std::string& path);
// Last write and creation time as Windows file times (100 ns since 1601).
bool GetFileTimes(const std::string& path, uint64_t* lastWrite, uint64_t* creation);
// 1 when the file can be written, 2 when it can be read; 0 when missing.
int GetAccess(const std::string& path);
// Writable: owner write bit on; otherwise every write bit off (read-only).
bool SetWritable(const std::string& path, bool writable);
// Deletes a folder and everything in it without following links; refuses an
// empty path and "/".
bool RemoveTree(const std::string& path);

} // namespace PosixFileSystem
