/*
 * Looks up archive members by lower-cased name, opens them for reading and lists them by pattern,
 * turning to mpParent for names this archive lacks. OpenFile picks one of several copies of a
 * member and attaches a new file object to its offset and size. A pattern search keeps its place
 * in mpSearchArchive and mSearchIt, so an archive can run only one at a time: FindFirstFile starts
 * it, FindNextFile continues until it returns an empty string, and EndSearch stops it early.
 */
#include <cstdlib>
#include <cstring>

#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "filesys/KVArchive_File.h"

namespace {

// Folds ASCII letters only and leaves other bytes as they are. Lookups search with this result, so
// keys in mFiles must be lower case to be found.
std::string LowerKey(const String& s)
{
    std::string out(s.data(), s.size());
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

String KVArchive::GetPath() const
{
    return mName + "\\";
}

void KVArchive::AddChild(FileSys_Directory* child, bool)
{
    delete child; // an archive has no children
}

// Takes ownership just as AddChild does, so the caller's pointer is no longer valid afterwards.
void KVArchive::AddChildSorted(FileSys_Directory* child)
{
    delete child;
}

// A key can occur several times in mFiles, and the copy with the shortest distance from current
// wins; on a tie the earlier one stays. With mDataBase 1000 and current 5000, rel is 4000, so a
// copy at offset 4500 (distance 500) beats one at 1000 (distance 3000). Returns null for an
// unknown key.
const KVArchive::FileInfo* KVArchive::ChooseNearest(const std::string& key, int current) const
{
    auto [it, end] = mFiles.equal_range(key);
    if (it == end)
        return nullptr;
    const int64_t rel = int64_t(current) - mDataBase;
    const FileInfo* chosen = &it->second;
    int64_t d = std::llabs(chosen->mOffset - rel);
    for (++it; d > 0 && it != end; ++it) {
        const int64_t e = std::llabs(it->second.mOffset - rel);
        if (e < d) {
            chosen = &it->second;
            d = e;
        }
    }
    return chosen;
}

// Leaves out untouched when neither this archive nor a parent has the name.
bool KVArchive::FindMember(const String& name, FileInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    auto it = mFiles.find(LowerKey(name));
    if (it == mFiles.end())
        return mpParent ? mpParent->FindMember(name, out) : false;
    if (out)
        *out = it->second;
    return true;
}

// Write mode is refused. A name found only in a parent is opened by that parent, so the file is
// attached to the parent's data and goes into the parent's log.
FileInterface* KVArchive::OpenFile(const String& name, int mode)
{
    if (IsDisabled())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mode == FileInterface::eModeWrite)
        return nullptr;
    const std::string key = LowerKey(name);
    if (mFiles.find(key) == mFiles.end())
        return mpParent ? mpParent->OpenFile(name, mode) : nullptr;
    // Chunked archives measure from the unpacked position, because the offsets it is compared with
    // are unpacked too.
    int current = mDataMode == 2 ? mDataPosition : (mpFile ? mpFile->GetPosition() : 0);
    const FileInfo* chosen = ChooseNearest(key, current);
    auto* file = new KVArchive_File;
    file->Open(name, mode, uint32_t(GetAccessMode()));
    file->Attach(this, mDataBase + chosen->mOffset, chosen->mSize);
    LogAccess(name);
    return file;
}

bool KVArchive::CloseFile(FileInterface* file)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (file)
        file->Close();
    return true;
}

bool KVArchive::GetFileInfo(const String&, FileSys_Directory::FileInfo* out)
{
    if (out)
        *out = FileSys_Directory::FileInfo{};
    return true;
}

bool KVArchive::PrefetchFile(const String& name, int priority)
{
    const std::string key = LowerKey(name);
    if (mFiles.find(key) == mFiles.end())
        return mpParent ? mpParent->PrefetchFile(name, priority) : false;
    const FileInfo* chosen = ChooseNearest(key, mpFile ? mpFile->GetPosition() : 0);
    return PrefetchAt(mDataBase + chosen->mOffset, chosen->mSize, priority);
}

bool KVArchive::ExistFile(const String&)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return false;
}

bool KVArchive::CopyFile(const String&, FileSys_Directory*)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return false;
}

bool KVArchive::MoveFile(const String&, FileSys_Directory*)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return false;
}

bool KVArchive::DeleteFile(const String& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return RemoveFile(name);
}

String KVArchive::FindFirstEntry(const String&)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return String();
}

String KVArchive::FindNextEntry(const String&)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return String();
}

String KVArchive::FindFirstFile(const String& pattern)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (IsDisabled())
        return String();
    // Starts over at this archive's first member, which abandons a search already under way.
    mpSearchArchive = this;
    mSearchIt = mFiles.begin();
    if (mFiles.empty())
        return String();
    return FindNextFile(pattern);
}

String KVArchive::FindNextFile(const String& pattern)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (IsDisabled() || !mpSearchArchive)
        return String();
    const String lowered(LowerKey(pattern));
    while (mSearchIt != mpSearchArchive->mFiles.end()) {
        const std::string candidate = LowerKey(String(mSearchIt->first));
        // The iterator moves on before the match is tested, so the next call resumes behind the
        // name returned here. At the end of one archive the search steps to its parent, and
        // archive and iterator must change together because the loop compares the iterator with
        // that archive's end. Names held more than once are returned more than once.
        ++mSearchIt;
        if (mSearchIt == mpSearchArchive->mFiles.end() && mpSearchArchive->mpParent) {
            mpSearchArchive = mpSearchArchive->mpParent;
            mSearchIt = mpSearchArchive->mFiles.begin();
        }
        if (lowered.MatchesWildcard(std::string_view(candidate)))
            return String(candidate);
    }
    return String();
}

// Resets both halves of the search state to this archive, so a following FindNextFile meets the
// end at once and returns an empty string.
void KVArchive::EndSearch()
{
    mpSearchArchive = this;
    mSearchIt = mFiles.end();
}

int KVArchive::GetFileAccess(const String&)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return 2;
}

bool KVArchive::SetFileAccess(const String&, int)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return false;
}

void KVArchive::GetFiles(std::set<String>& out, const String& pattern)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const String lowered(LowerKey(pattern));
    for (const auto& entry : mFiles)
        if (Matches(lowered, entry.first))
            out.insert(String(entry.first));
    // The set drops names that a parent shares with this archive.
    if (mpParent)
        mpParent->GetFiles(out, pattern);
}

void KVArchive::GetFilePaths(std::map<String, String>& out, const String& pattern)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const String lowered(LowerKey(pattern));
    const String path = GetPath();
    for (const auto& entry : mFiles) {
        const String name(entry.first);
        // The first path entered for a name stays, so this archive's members take precedence over
        // a parent's, and entries already in out are kept.
        if (Matches(lowered, entry.first) && out.find(name) == out.end())
            out[name] = path + name;
    }
    if (mpParent)
        mpParent->GetFilePaths(out, pattern);
}

// The name may belong to a parent, yet this archive is returned, which works for opening because
// OpenFile passes the name up the same chain.
FileSys_Directory* KVArchive::FindDirectoryContaining(const String& name)
{
    if (IsDisabled())
        return nullptr;
    const std::string key = LowerKey(name);
    for (KVArchive* a = this; a; a = a->mpParent)
        if (a->mFiles.find(key) != a->mFiles.end())
            return (mpFile && mpFile->ReservedQueryC()) ? this : nullptr;
    return nullptr;
}

FileSys_Directory* KVArchive::FindDirectoryByPath(const String& path)
{
    if (IsDisabled())
        return nullptr;
    const String key(LowerKey(path));
    for (KVArchive* a = this; a; a = a->mpParent) {
        // GetPath already ends in a backslash, so a path is accepted with one or two at its end. A
        // path match returns the archive it names, while a folder match below returns this one,
        // even for a parent's folder.
        if (key == String(LowerKey(a->GetPath()) + "\\") || key == String(LowerKey(a->GetPath())))
            return a;
        if (a->mFolders.count(key))
            return this;
    }
    return nullptr;
}

// Replaces the pattern in name with the first matching key; a parent is asked only if nothing here
// matches, and name is left as it was if this archive is disabled.
bool KVArchive::CompleteName(String& name)
{
    if (IsDisabled())
        return false;
    const String lowered(LowerKey(name));
    for (const auto& entry : mFiles) {
        if (Matches(lowered, entry.first)) {
            name = String(entry.first);
            return true;
        }
    }
    return mpParent ? mpParent->CompleteName(name) : false;
}

void KVArchive::Reopen()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // An archive held in memory is left as it is; only one backed by another kind of file is
    // closed and opened again.
    if (!mpFile || mpFile->IsMemoryFile())
        return;
    CloseArchiveFile();
    OpenArchiveFile(true);
}
