/*
 * Stores a file's bytes in separately allocated pages, with one position shared by reading,
 * writing and seeking. The position divided by the page size picks the page and the remainder the
 * offset in it, so Read and Write both work page by page. Seeking stays inside the stored size, so
 * only Write makes the file grow. The vector holds raw heap blocks, which Close gives back.
 */
#include "filesys/FileMemory.h"

#include <climits>
#include <cstring>

#include "core/memory/Heap.h"

FileMemory::FileMemory()
{
    mFlags = eCanRead | eCanWrite;
}

FileMemory::~FileMemory()
{
    FileMemory::Close();
}

bool FileMemory::Open(const String&, int, uint32_t)
{
    return true;
}

bool FileMemory::Close()
{
    for (unsigned char* page : mPages)
        Heap::Free(page);
    mPages.clear();
    mPosition = 0;
    mSize = 0;
    return true;
}

int FileMemory::Seek(int offset, int origin)
{
    // Worked out in 64 bits, since position plus offset can pass the int range before the clamp.
    // Origin 2 counts backwards: offset 10 in a file of 100 bytes gives 90.
    int64_t target = offset;
    if (origin == 1)
        target = int64_t(mPosition) + offset;
    else if (origin == 2)
        target = int64_t(mSize) - offset;
    if (target < 0)
        target = 0;
    if (target > mSize)
        target = mSize;
    mPosition = int(target);
    return mPosition;
}

int FileMemory::Read(void* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t index = size_t(mPosition) / kPageSize;
    int remaining = size;
    int done = 0;
    // Reading 10 bytes at 65530 takes 6 from page 0, then 4 from the start of page 1, if the file
    // is that long.
    while (remaining > 0 && index < mPages.size() && mPosition < mSize) {
        const int offset = mPosition % kPageSize;
        int count = kPageSize - offset;
        if (count > remaining)
            count = remaining;
        if (count > mSize - mPosition)
            count = mSize - mPosition;
        // A page never written reads as zeros.
        if (mPages[index])
            std::memcpy(out + done, mPages[index] + offset, size_t(count));
        else
            std::memset(out + done, 0, size_t(count));
        mPosition += count;
        remaining -= count;
        done += count;
        ++index;
    }
    return done;
}

int FileMemory::Write(const void* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Keeps mPosition and mSize within int; at INT_MAX nothing is left to write and the result is
    // 0.
    if (size > INT_MAX - mPosition)
        size = INT_MAX - mPosition;
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    size_t index = size_t(mPosition) / kPageSize;
    int remaining = size;
    int done = 0;
    while (remaining > 0) {
        if (index >= mPages.size())
            mPages.resize(index + 1, nullptr);
        if (!mPages[index]) {
            mPages[index] = static_cast<unsigned char*>(Heap::Alloc(kPageSize));
            if (!mPages[index])
                break;
            std::memset(mPages[index], 0, kPageSize);
        }
        const int offset = mPosition % kPageSize;
        int count = kPageSize - offset;
        if (count > remaining)
            count = remaining;
        std::memcpy(mPages[index] + offset, in + done, size_t(count));
        mPosition += count;
        remaining -= count;
        done += count;
        ++index;
    }
    // Also reached after a failed allocation, so the bytes stored before it count. Overwriting
    // inside the file leaves the size alone.
    if (mPosition > mSize)
        mSize = mPosition;
    return done;
}

// Leaves mPosition alone and returns this file's size, not what the destination took.
int FileMemory::CopyTo(FileInterface* destination)
{
    if (!destination || mPages.empty())
        return mSize;
    const size_t last = mPages.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        if (mPages[i])
            destination->Write(mPages[i], kPageSize);
        else
            destination->Seek(kPageSize, 1);
    }
    // The last page is cut to the bytes in use: a size of 150000 has two full pages (131072) and a
    // tail of 18928.
    const int tail = mSize - int(last) * kPageSize;
    if (mPages[last] && tail > 0)
        destination->Write(mPages[last], tail);
    return mSize;
}
