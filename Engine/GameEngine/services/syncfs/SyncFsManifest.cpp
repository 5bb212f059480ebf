/*
 * Holds the files of one manifest and owns their entries. AddFileInfo keeps the list, the MD5
 * index and the byte total in step, so parsing and copying both go through it. ParseFile lets a
 * ManifestParser add entries straight into this object and then records whether the result is
 * valid.
 */
#include "services/syncfs/SyncFsManifest.h"

#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "services/syncfs/SyncFsManifestParser.h"

namespace SyncFs {

Manifest::~Manifest()
{
    Clear();
}

Manifest::Manifest(const Manifest& other)
{
    *this = other;
}

void Manifest::Clear()
{
    for (FileInfo* entry : mEntries)
        delete entry;
    mEntries.clear();
    mByMd5.clear();
    mbValid = false;
    mTotalBytes = 0;
}

void Manifest::AddFileInfo(FileInfo* entry)
{
    if (!entry)
        return;
    mEntries.push_back(entry);
    mTotalBytes += entry->mContentLength;
    // A new MD5 gets a null slot, which ends the chain. If A and then B share an MD5, the index
    // holds B and B points to A.
    FileInfo*& newest = mByMd5[entry->mMd5];
    entry->mpNextSameMd5 = newest;
    newest = entry;
}

FileInfo* Manifest::FindByMd5(const String& md5) const
{
    const auto it = mByMd5.find(md5);
    return it == mByMd5.end() ? nullptr : it->second;
}

bool Manifest::operator==(const Manifest& other) const
{
    if (!mbValid || !other.mbValid)
        return mbValid == other.mbValid;
    if (mEntries.size() != other.mEntries.size())
        return false;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const FileInfo& a = *mEntries[i];
        const FileInfo& b = *other.mEntries[i];
        if (a.mName != b.mName || a.mMd5 != b.mMd5 || a.mContentLength != b.mContentLength || a.mUrl != b.mUrl)
            return false;
    }
    return true;
}

Manifest& Manifest::operator=(const Manifest& other)
{
    if (this == &other)
        return *this;
    Clear();
    mbValid = other.mbValid;
    mFsk = other.mFsk;
    mETag = other.mETag;
    mEntries.reserve(other.mEntries.size());
    for (const FileInfo* source : other.mEntries) {
        auto* entry = new FileInfo(*source);
        // The copied pointer leads into the other manifest's entries; AddFileInfo sets it anew.
        // Adding in the same order gives the same chains.
        entry->mpNextSameMd5 = nullptr;
        AddFileInfo(entry);
    }
    return *this;
}

bool Manifest::ParseFile(FileInterface* file, DeferredLines* deferred)
{
    Clear();
    ManifestParser parser(*this, deferred);
    // After a failed parse, entries accepted before the failure can remain, so check mbValid
    // before using them.
    mbValid = parser.Parse(file);
    return mbValid;
}

bool Manifest::Load(FileSys_Directory* directory, const String& fileName, DeferredLines* deferred)
{
    if (!directory)
        return mbValid;
    FileInterface* file = directory->OpenFile(fileName, FileInterface::eModeRead);
    if (!file)
        return mbValid;
    ParseFile(file, deferred);
    directory->CloseFile(file);
    return mbValid;
}

FileInfo* FindEntryNamed(const String& name, FileInfo* entry)
{
    for (; entry; entry = entry->mpNextSameMd5)
        if (entry->mName == name)
            return entry;
    return nullptr;
}

} // namespace SyncFs
