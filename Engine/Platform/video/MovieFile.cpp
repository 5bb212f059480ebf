/*
 * Serves a movie from the caller's memory: a read copies at most what remains and moves the
 * position on, so a short count or 0 means the end.
 */
#include "Platform/video/MovieFile.h"

#include <algorithm>
#include <cstring>

int MovieFileMemory::Read(void* buffer, int size)
{
    if (size <= 0)
        return 0;
    const int64_t count = std::min<int64_t>(size, mSize - mPosition);
    if (count > 0)
        std::memcpy(buffer, mpData + mPosition, size_t(count));
    mPosition += std::max<int64_t>(count, 0);
    return int(std::max<int64_t>(count, 0));
}

bool MovieFileMemory::Seek(int64_t position)
{
    if (position < 0 || position > mSize)
        return false;
    mPosition = position;
    return true;
}
