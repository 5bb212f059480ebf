#pragma once

#include <cstddef>

// How a vertex sample array gets its memory: the tracked heap, the scratch
// heap, or none at all. Each implementation has one process-wide instance.
class IZ6Allocator {
public:
    virtual void* Alloc(size_t size) = 0;
    virtual void Free(void* p) = 0;

protected:
    constexpr IZ6Allocator() = default;
    ~IZ6Allocator() = default;
};

class Z6HeapAllocator final : public IZ6Allocator {
public:
    constexpr Z6HeapAllocator() = default;
    // The process-wide instance.
    static Z6HeapAllocator& Instance() { return sInstance; }
    void* Alloc(size_t size) override;
    void Free(void* p) override;

private:
    static Z6HeapAllocator sInstance;
};

// Scratch memory of the main thread: the small block first, then the large
// one. Free does nothing; the memory returns when the owner restores its marks.
class Z6FastTempAllocator final : public IZ6Allocator {
public:
    constexpr Z6FastTempAllocator() = default;
    // The process-wide instance.
    static Z6FastTempAllocator& Instance() { return sInstance; }
    void* Alloc(size_t size) override;
    void Free(void* p) override;

private:
    static Z6FastTempAllocator sInstance;
};

class Z6NullAllocator final : public IZ6Allocator {
public:
    constexpr Z6NullAllocator() = default;
    // The process-wide instance.
    static Z6NullAllocator& Instance() { return sInstance; }
    void* Alloc(size_t size) override;
    void Free(void* p) override;

private:
    static Z6NullAllocator sInstance;
};
