/*
 * Gives mounted directories their shared behaviour: owning child directories, finding and mounting
 * the archives inside a folder, and answering name lookups over the whole subtree. A lookup asks
 * the directory itself first and then goes depth first through mChildren, so a file in the folder
 * comes before one of the same name in an archive below it. Derived classes supply the actual
 * searching and opening. Adding, removing, unmounting or disabling directories raises a
 * process-wide counter, and GetGeneration adds the disk layer's count to it, so one number shows
 * whether either has moved.
 */
#include "filesys/FileSys_Directory.h"

#include <algorithm>
#include <atomic>

#include "filesys/DirectoryZip.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/FileSysContent.h"
#include "filesys/FileSysMounts.h"
#include "filesys/seams/ResourceSeam.h"
#include "Platform/os/PosixFileSystem.h"

namespace {
// Per thread, because it counts the nested MountArchives calls on one call stack.
thread_local int tMountDepth = 0;
std::atomic<uint64_t> gMountChanges{0};
} // namespace

uint64_t FileSysContent::GetGeneration()
{
    return gMountChanges.load(std::memory_order_acquire) + PosixFileSystem::GetChangeCount();
}

void FileSysContent::NoteChange()
{
    gMountChanges.fetch_add(1, std::memory_order_acq_rel);
}

FileSys_Directory* FileSysMounts::MountZip(FileSys_Directory* parent, const String& name, uint32_t flags)
{
    return DirectoryZip::Mount(parent, name, flags);
}

// A null root is allowed, so directories can outlive the file system object. Children go last, and
// each one's own destructor repeats these steps for itself.
FileSys_Directory::~FileSys_Directory()
{
    if (FileSysBase* fs = FileSysBase::GetRoot()) {
        // Read before ForgetDirectory, which drops the thread's link to this directory and would
        // make the comparison false.
        const bool wasCurrent = fs->GetThreadDirectory() == this;
        // No location or thread may keep pointing at a directory that is gone;
        // forgotten first, so that location 2 cannot be this directory below.
        fs->ForgetDirectory(this);
        if (wasCurrent)
            fs->SetCurrentLocation(FileSysBase::eGameDataLocation);
        fs->RemoveDirectory(this);
    }
    DeleteChildren();
}

void FileSys_Directory::DeleteChildren()
{
    // The list is emptied before the first delete, so code reached from a child's destructor finds
    // no half-deleted children in mChildren.
    std::vector<FileSys_Directory*> children;
    children.swap(mChildren);
    for (FileSys_Directory* child : children)
        delete child;
}

void FileSys_Directory::Init(const String& path, bool rescan, uint32_t flags)
{
    SetPath(path);
    // Flags are set before Rescan so that it already runs with them, and SetFlags afterwards hands
    // them to children as well. The disabled bit is taken from the old flags and not from the
    // argument: old 0x8 with flags 0x2 gives 0xA, old 0 with flags 0xA gives 0x2.
    mFlags = (flags & ~uint32_t(eDisabled)) | (mFlags & eDisabled);
    if (rescan)
        Rescan();
    SetFlags(flags);
}

void FileSys_Directory::SetDisabled(bool disabled, bool recursive, const String& pathFilter)
{
    // The filter is a part of the path, compared without regard to case; an empty one matches
    // everything. It decides for this directory alone: children are still visited when the parent
    // does not match.
    if (pathFilter.empty() || LowerCopy(mPath).find(LowerCopy(pathFilter)) != String::npos) {
        if (disabled)
            mFlags |= eDisabled;
        else
            mFlags &= ~uint32_t(eDisabled);
    }
    if (recursive)
        for (FileSys_Directory* child : mChildren)
            child->SetDisabled(disabled, recursive, pathFilter);
    FileSysContent::NoteChange();
}

// The list takes ownership: DeleteChildren deletes whatever is in it. A null child is ignored and
// does not count as a change.
void FileSys_Directory::AddChild(FileSys_Directory* child, bool atFront)
{
    if (!child)
        return;
    if (atFront)
        mChildren.insert(mChildren.begin(), child);
    else
        mChildren.push_back(child);
    FileSysContent::NoteChange();
}

void FileSys_Directory::AddChildSorted(FileSys_Directory* child)
{
    if (!child)
        return;
    const String key = LowerCopy(child->GetPath());
    // Finds the first child whose lower-case path is not below the new one, so a child with an
    // equal path lands before the existing one. This keeps an order only if the list already has
    // it; AddChild does not look at paths.
    auto it = std::find_if(mChildren.begin(), mChildren.end(),
                           [&](FileSys_Directory* c) { return !(LowerCopy(c->GetPath()) < key); });
    mChildren.insert(it, child);
    FileSysContent::NoteChange();
}

bool FileSys_Directory::RemoveChild(FileSys_Directory* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return false;
    // The caller owns the child from here on, as the destructor no longer reaches it.
    mChildren.erase(it);
    FileSysContent::NoteChange();
    return true;
}

std::set<String> FileSys_Directory::GetSubdirectoryNames() const
{
    std::set<String> names;
    for (FileSys_Directory* child : mChildren)
        names.insert(child->GetPath());
    return names;
}

void FileSys_Directory::MountArchives()
{
    // An archive that holds itself (or a chain of them) must not recurse without end.
    if (tMountDepth >= kMaxMountDepth)
        return;
    struct DepthGuard {
        DepthGuard() { ++tMountDepth; }
        ~DepthGuard() { --tMountDepth; }
    } depth;
    MakeCurrent();
    // Names are collected first and mounted after the search has ended, because the search
    // position is not in the caller's hands and mounting may start other searches. The set also
    // makes the mounting order alphabetical instead of the order in which the search returns the
    // names.
    std::set<String> archives;
    for (String name = FindFirstFile("*.kvarch"); !name.empty(); name = FindNextFile("*.kvarch")) {
        if (!FindDirectoryByPath(mPath + name + "\\"))
            archives.insert(name);
    }
    FileSysMounts& mounts = FileSysMounts::Get();
    for (const String& name : archives)
        if (FileSys_Directory* archive = mounts.MountArchive(this, mPath + name, uint32_t(GetAccessMode())))
            AddChildSorted(archive);

    // A zip child is named by the bare file name; one already mounted stays as it is.
    auto mounted = [this](const String& path) {
        const String lower = LowerCopy(path);
        return std::any_of(mChildren.begin(), mChildren.end(),
                           [&](FileSys_Directory* child) { return LowerCopy(child->GetPath()) == lower; });
    };
    std::set<String> zips;
    for (String name = FindFirstFile("*.zip"); !name.empty(); name = FindNextFile("*.zip"))
        if (!mounted(name + "\\"))
            zips.insert(name);
    for (const String& name : zips)
        if (FileSys_Directory* zip = mounts.MountZip(this, name, uint32_t(GetAccessMode())))
            AddChildSorted(zip);

    // By index: children added just now mount their own archives too.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->MountArchives();
}

void FileSys_Directory::UnmountChildren()
{
    while (!mChildren.empty()) {
        FileSys_Directory* child = mChildren.front();
        // The names must be gathered while the child still exists, so the object cache can drop
        // what came from it. GetFiles also covers archives nested in the child.
        std::set<String> names;
        child->GetFiles(names, "*.*");
        ResourceSeam::Get().ObjCacheMgrUnloadUnmountedFiles(names);
        // Taken out of the list before the delete, so mChildren never holds a dead pointer.
        mChildren.erase(mChildren.begin());
        delete child;
        FileSysContent::NoteChange();
    }
}

void FileSys_Directory::Reopen()
{
    for (FileSys_Directory* child : mChildren)
        child->Reopen();
}

FileInterface* FileSys_Directory::OpenFileAtLocation(int, int)
{
    return nullptr;
}

bool FileSys_Directory::CloseFile(FileInterface* file)
{
    if (!file)
        return false;
    // The file object is deleted even when Close fails, so the pointer is dead after this call
    // whatever the result.
    const bool result = file->Close();
    delete file;
    return result;
}

bool FileSys_Directory::GetFileInfo(const String&, FileInfo*)
{
    return false;
}

bool FileSys_Directory::PrefetchFile(const String&, int)
{
    return false;
}

void FileSys_Directory::GetFilePaths(std::map<String, String>& out, const String& pattern)
{
    if (IsDisabled())
        return;
    for (String name = FindFirstFile(pattern); !name.empty(); name = FindNextFile(pattern)) {
        const String lower = LowerCopy(name);
        const String key = lower.FileName();
        if (out.find(key) == out.end())
            out[key] = GetPath() + lower;
    }
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->GetFilePaths(out, pattern);
}

void FileSys_Directory::GetFiles(std::set<String>& out, const String& pattern)
{
    if (IsDisabled())
        return;
    for (String name = FindFirstFile(pattern); !name.empty(); name = FindNextFile(pattern))
        out.insert(LowerCopy(name).FileName());
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->GetFiles(out, pattern);
}

void FileSys_Directory::GetFileDirectories(std::map<String, std::set<String>>& out, const String& pattern)
{
    if (IsDisabled())
        return;
    // Unlike GetFilePaths, the key keeps any folder part of the name, and every directory that
    // holds the file is recorded, not just the first.
    for (String name = FindFirstFile(pattern); !name.empty(); name = FindNextFile(pattern))
        out[LowerCopy(name)].insert(GetRawPath());
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->GetFileDirectories(out, pattern);
}

FileSys_Directory* FileSys_Directory::FindDirectoryContaining(const String& name)
{
    // A disabled directory hides its whole subtree, as the children are not asked either.
    if (IsDisabled())
        return nullptr;
    if (ExistFile(name))
        return this;
    for (FileSys_Directory* child : mChildren) {
        if (FileSys_Directory* found = child->FindDirectoryContaining(name)) {
            // Each level on the way back up sets the same directory again. A hit in the directory
            // first asked returns above and leaves the current directory alone.
            if (FileSysBase::GetRoot())
                FileSysBase::GetRoot()->SetCurrentDirectory(found);
            return found;
        }
    }
    return nullptr;
}

int FileSys_Directory::FindAllDirectoriesContaining(const String& name, std::vector<String>& out)
{
    // A directory that holds the file ends the descent: its children are not searched and it
    // counts as one. If only two of its children hold the file, the result is 2.
    if (ExistFile(name)) {
        out.push_back(GetPath());
        return 1;
    }
    int count = 0;
    for (FileSys_Directory* child : mChildren)
        count += child->FindAllDirectoriesContaining(name, out);
    return count;
}

bool FileSys_Directory::CompleteName(String& name)
{
    // The search may change the current directory as a side effect. On failure the name is left
    // untouched.
    FileSys_Directory* holder = FindDirectoryContaining(name);
    if (!holder)
        return false;
    name = holder->GetPath() + name;
    return true;
}

void FileSys_Directory::SetFlags(uint32_t flags)
{
    mFlags = (flags & ~uint32_t(eDisabled)) | (mFlags & eDisabled);
    for (FileSys_Directory* child : mChildren)
        child->SetFlags(flags);
}

int FileSys_Directory::GetAccessMode() const
{
    // Only one mode is returned, so the order of the tests is a ranking: flags 0x6 give 2, flags
    // 0x44 give 4, and none of the three gives 1.
    if (mFlags & eRetryOnMediaErrors)
        return 2;
    if (mFlags & eFlag04)
        return 4;
    if (mFlags & eFlag40)
        return 64;
    return 1;
}

bool FileSys_Directory::ShouldRetry() const
{
    return (mFlags & eRetryOnMediaErrors) && FileSysBase::GetRoot() && FileSysBase::GetRoot()->IsRetryableError();
}

bool FileSys_Directory::FindFileBySymbol(SymbolLookup& lookup)
{
    if (IsDisabled())
        return false;
    // The base class has no names of its own; the first child that resolves the symbol wins and
    // the rest are not asked.
    for (FileSys_Directory* child : mChildren)
        if (child->FindFileBySymbol(lookup))
            return true;
    return false;
}

FileInterface* FileSys_Directory::OpenFileBySymbol(const Symbol&, int)
{
    return nullptr;
}
