#pragma once

#include <cstddef>
#include <cstdint>

// The main thread's scratch heap: a 1.5 MiB block and a 16 KiB block, each a
// stack with save-and-restore marks, plus a way to lend the whole rest of the
// large block to one user. Every operation acts on the current context, which
// belongs to the main thread: other threads must not call these.
class TempHeap {
public:
    static constexpr uint32_t kLargeSize = 0x180000;
    static constexpr uint32_t kSmallSize = 0x4000;

    struct Context {
        char* mpLarge = nullptr;
        char* mpSmall = nullptr;
        uint32_t mLargeUsed = 0;
        uint32_t mSmallUsed = 0;
        bool mbLocked = false;

        constexpr Context() = default;
        ~Context(); // returns the blocks to the tracked heap
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
    };

    // Null while locked, when the request does not fit, or when the block cannot
    // be made. The size is rounded up to a multiple of 4.
    static void* Alloc(size_t size);
    static uint32_t GetMark();
    // Releases everything allocated since the mark was taken. Marks past the
    // block's end are clamped to it.
    static void SetMark(uint32_t mark);

    // From the small block, unrounded; the lock does not apply.
    static void* AllocSmall(size_t size);
    static uint32_t GetSmallMark();
    static void SetSmallMark(uint32_t mark);

    // Lends everything from the top to the end of the large block (see
    // GetFreeSize) until Unlock. The top does not move. Null only when the
    // block cannot be made.
    static void* LockRemaining();
    static bool IsLocked();
    static void Unlock();
    static uint32_t GetFreeSize();
    // First free byte of the large block, without allocating or locking.
    static void* GetTop();
    static bool HasBlock();

    // The main thread's context is current from static initialization on.
    static Context& GetMainContext();
    static Context* GetCurrentContext();
    // Returns the previous context. For start-up and tests.
    static Context* SetCurrentContext(Context* context);
};
