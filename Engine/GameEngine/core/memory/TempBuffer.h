#pragma once

#include <cstddef>
#include <cstdint>

// A scoped buffer: from the scratch heap on the main thread while it fits,
// otherwise from the tracked heap. Buffers on the main thread are released in
// reverse order of creation (the scratch heap is a stack).
class TempBuffer {
public:
    // Larger requests (a negative size cast to unsigned included) are refused:
    // the buffer is null and a console line says so.
    static constexpr size_t kMaxSize = 0x7FFFFFFF;

    explicit TempBuffer(size_t size);
    ~TempBuffer();
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;

    void* GetBuffer() const { return mpBuffer; }
    // Bytes asked for; 0 when the request was refused.
    size_t GetSize() const { return mSize; }
    // True when the bytes came from the scratch heap.
    bool IsScratch() const { return mbScratch; }

private:
    void* mpBuffer = nullptr;
    size_t mSize = 0;
    uint32_t mMark = 0; // the scratch top before this buffer; valid when mbScratch
    bool mbScratch = false;
};
