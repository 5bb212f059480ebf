/*
 * Presents one member of an archive as a file: a window of mSize bytes that starts at mOffset in
 * the archive's data, with a read position of its own. Attach sets the window and rewinds; Seek
 * then moves the position, and Read turns it into an archive offset and advances it by what
 * arrived. Members of one archive share the archive's data position, so Read holds the archive's
 * lock across both its seek and its read. Without an archive the file has size 0 and reads
 * nothing.
 */
#include "filesys/KVArchive_File.h"

#include <algorithm>
#include <mutex>

#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"

namespace {

// Holds the archive's lock, or nothing when the file has no archive.
class ArchiveLock {
public:
    explicit ArchiveLock(KVArchive* archive) : mpArchive(archive)
    {
        if (mpArchive)
            mpArchive->Lock();
    }
    ~ArchiveLock()
    {
        if (mpArchive)
            mpArchive->Unlock();
    }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

private:
    KVArchive* mpArchive;
};

} // namespace

KVArchive_File::~KVArchive_File()
{
    mpArchive = nullptr;
}

void KVArchive_File::Attach(KVArchive* archive, int offset, int size)
{
    mpArchive = archive;
    mOffset = offset;
    mSize = size;
    mPosition = 0;
}

bool KVArchive_File::Open(const String& name, int, uint32_t flags)
{
    mName = name;
    SetFlags(flags);
    mFlags |= eCanRead | eFlag100;
    return true;
}

bool KVArchive_File::Close()
{
    // The pointer is copied first because delete this destroys the member that holds it, and the
    // unlock still has to follow. Callers must not touch the file after Close.
    KVArchive* archive = mpArchive;
    if (archive)
        archive->Lock();
    delete this;
    if (archive)
        archive->Unlock();
    return true;
}

FileInterface* KVArchive_File::Clone()
{
    ArchiveLock lock(mpArchive);
    auto* copy = new KVArchive_File;
    copy->mFlags = mFlags;
    copy->mName = mName;
    copy->mpDirectory = mpDirectory;
    copy->mOffset = mOffset;
    copy->mSize = mSize;
    copy->mPosition = mPosition;
    copy->mpArchive = mpArchive;
    return copy;
}

int KVArchive_File::Seek(int offset, int origin)
{
    ArchiveLock lock(mpArchive);
    if (!mpArchive)
        return 0;
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end:
    // with size 100, Seek(5, 2) gives 95. The result is not clamped; Read returns 0 while the
    // position lies outside the member.
    if (origin == 0)
        mPosition = offset;
    else if (origin == 1)
        mPosition += offset;
    else if (origin == 2)
        mPosition = mSize - offset;
    return mPosition;
}

int KVArchive_File::GetPosition()
{
    ArchiveLock lock(mpArchive);
    return mPosition;
}

int KVArchive_File::GetSize()
{
    return mpArchive ? mSize : 0;
}

bool KVArchive_File::Prefetch(int position, int size, int priority)
{
    ArchiveLock lock(mpArchive);
    if (!mpArchive || position < 0 || position > mSize)
        return false;
    // Widened to 64 bits so that a large size cannot overflow the sum. In a 100-byte member,
    // position 90 with size 50 becomes size 10.
    if (int64_t(position) + size > mSize)
        size = mSize - position;
    return mpArchive->PrefetchAt(mOffset + position, size, priority);
}

int KVArchive_File::Read(void* buffer, int count)
{
    ArchiveLock lock(mpArchive);
    if (!mpArchive || mPosition < 0 || mPosition >= mSize || count <= 0)
        return 0;
    mpArchive->SeekData(mOffset + mPosition, 0);
    count = std::min(count, mSize - mPosition);
    const int got = mpArchive->ReadData(buffer, count);
    if (got > 0)
        mPosition += got;
    return std::max(got, 0);
}

int KVArchive_File::Write(const void*, int)
{
    ArchiveLock lock(mpArchive);
    return 0;
}

bool KVArchive_File::HasDebugStrings() const
{
    return !mpArchive || mpArchive->HasDebugStrings();
}

bool KVArchive_File::HasMemberBlocks() const
{
    return !mpArchive || mpArchive->HasMemberBlocks();
}

HuffmanTree* KVArchive_File::GetSymbolTable()
{
    return mpArchive ? mpArchive->GetSymbolTable() : nullptr;
}

bool KVArchive_File::ShouldRetryOpen()
{
    ArchiveLock lock(mpArchive);
    return (mFlags & eRetryOnMediaErrors) != 0 && FileSysBase::GetRoot() && FileSysBase::GetRoot()->IsRetryableError();
}
