/*
 * Serves reads and writes from a buffer whose first byte sits at position mBaseOffset. Seek may
 * leave the position outside the buffer; Available measures it against the base and clips each
 * request before Read or Write copies and advances.
 */
#include "filesys/FileInterface_MemBuffer.h"

#include <cstdint>
#include <cstring>

void FileInterface_MemBuffer::SetBuffer(void* data, int size, int baseOffset, bool writable)
{
    mpData = static_cast<unsigned char*>(data);
    mSize = (data && size > 0) ? size : 0;
    mBaseOffset = baseOffset;
    mbWritable = writable;
    mPosition = 0;
    mFlags = eCanRead | (writable ? eCanWrite : 0u);
}

bool FileInterface_MemBuffer::Open(const String&, int, uint32_t)
{
    return false;
}

int FileInterface_MemBuffer::Seek(int offset, int origin)
{
    int64_t target = offset;
    if (origin == 1)
        target = int64_t(mPosition) + offset;
    else if (origin == 2)
        target = int64_t(mSize) - offset;
    // The sum is made in 64 bits and held to the int range, so a seek past 2147483647 stops there
    // instead of wrapping.
    if (target < INT32_MIN)
        target = INT32_MIN;
    if (target > INT32_MAX)
        target = INT32_MAX;
    mPosition = int(target);
    return mPosition;
}

int FileInterface_MemBuffer::Available(int size) const
{
    if (!mpData || size <= 0)
        return 0;
    // With base 100 and size 50, position 120 gives start 20, so a request for 40 bytes gets 30;
    // position 0 gives -100 and gets none.
    const int64_t start = int64_t(mPosition) - mBaseOffset;
    if (start < 0 || start >= mSize)
        return 0;
    const int64_t left = mSize - start;
    return int(size < left ? size : left);
}

int FileInterface_MemBuffer::Read(void* buffer, int size)
{
    if (!buffer)
        return 0;
    const int n = Available(size);
    if (n > 0) {
        std::memcpy(buffer, mpData + (mPosition - mBaseOffset), size_t(n));
        mPosition += n;
    }
    return n;
}

int FileInterface_MemBuffer::Write(const void* buffer, int size)
{
    if (!mbWritable || !buffer)
        return 0;
    const int n = Available(size);
    if (n > 0) {
        std::memcpy(mpData + (mPosition - mBaseOffset), buffer, size_t(n));
        mPosition += n;
    }
    return n;
}
