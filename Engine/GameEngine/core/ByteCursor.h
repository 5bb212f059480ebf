#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A read position over serialized bytes. Every read is checked against what
// remains, so a truncated or lying stream fails instead of running past its end.
class ByteCursor {
public:
    ByteCursor(const void* data, size_t size) : mData(static_cast<const uint8_t*>(data)), mSize(data ? size : 0) {}

    size_t Position() const { return mPos; }
    size_t Remaining() const { return mSize - mPos; }

    bool Read(void* out, size_t n)
    {
        if (n > Remaining())
            return false;
        std::memcpy(out, mData + mPos, n);
        mPos += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (n > Remaining())
            return false;
        mPos += n;
        return true;
    }
    bool ReadU32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool ReadU64(uint64_t& v)
    {
        uint32_t lo, hi;
        if (Remaining() < 8 || !ReadU32(lo) || !ReadU32(hi))
            return false;
        v = uint64_t(hi) << 32 | lo;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};
