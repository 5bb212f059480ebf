/*
 * Reads one zip entry through a minizip handle borrowed from a shared pool. OpenEntry must succeed
 * before Read or Seek, since both work on the slot it takes, and Close gives the slot back.
 * mPosition counts inflated bytes and must stay in step with the handle, which Rewind and Read
 * take care of.
 */
#include "filesys/FileZip.h"

#include <mutex>

#include "filesys/ZipReadPool.h"

namespace {
constexpr int kSkipBlockSize = 16384;
}

FileZip::FileZip(std::shared_ptr<ZipReadPool> pool, const DirectoryZip::zipFileInfo& entry)
    : mpPool(std::move(pool)), mEntry(entry)
{
}

FileZip::~FileZip()
{
    Close();
}

bool FileZip::OpenEntry()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // A slot from an earlier open is kept, so a second call only rewinds.
    if (mSlot < 0)
        mSlot = mpPool->Acquire();
    if (mSlot < 0)
        return false;
    mFlags |= eCanRead | eFlag200;
    return Rewind();
}

bool FileZip::Rewind()
{
    mPosition = 0;
    unzFile handle = mpPool->GetHandle(mSlot);
    if (!handle)
        return false;
    unzCloseCurrentFile(handle);
    unz64_file_pos position{mEntry.mPosInZipDirectory, mEntry.mNumOfFile};
    // Opening reads the entry's local header, so folders and extra fields are found.
    return unzGoToFilePos64(handle, &position) == UNZ_OK && unzOpenCurrentFile(handle) == UNZ_OK;
}

bool FileZip::Close()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mSlot >= 0) {
        mpPool->Release(mSlot);
        // Marks the slot as returned, so the destructor's Close after an explicit one releases
        // nothing twice.
        mSlot = -1;
    }
    return true;
}

int FileZip::Read(void* buffer, int size)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (size <= 0)
        return 0;
    unzFile handle = mpPool->GetHandle(mSlot);
    if (!handle)
        return UNZ_PARAMERROR;
    const int count = unzReadCurrentFile(handle, buffer, unsigned(size));
    if (count > 0)
        mPosition += count;
    return count;
}

bool FileZip::SkipTo(int target)
{
    char scratch[kSkipBlockSize];
    // Moving 40000 bytes ahead takes reads of 16384, 16384 and 7232.
    while (mPosition < target) {
        const int want = target - mPosition < kSkipBlockSize ? target - mPosition : kSkipBlockSize;
        if (Read(scratch, want) <= 0)
            return false;
    }
    return true;
}

int FileZip::Seek(int offset, int origin)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const int64_t size = mEntry.mUncompressedSize;
    // Held in 64 bits so the sum cannot overflow before it is clamped to the entry. Origin 2
    // counts back from the end: size 1000 and offset 100 give 900.
    int64_t target = offset;
    if (origin == 1)
        target = int64_t(mPosition) + offset;
    else if (origin == 2)
        target = size - offset;
    if (target < 0)
        target = 0;
    if (target > size)
        target = size;
    if (target < mPosition && !Rewind())
        return mPosition;
    SkipTo(int(target));
    return mPosition;
}
