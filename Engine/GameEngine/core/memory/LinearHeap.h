#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Pages from the tracked heap handed out by bumping an offset and released all
// at once. Objects made with New have their destructors run, newest first, at
// Reset and FreeAll. One thread at a time; no lock.
class LinearHeap {
public:
    // Page data starts this far into the page, and is aligned this much.
    static constexpr size_t kPageHeaderSize = 32;
    static constexpr size_t kMaxAlignment = 16;

    struct Page {
        size_t mCapacity;
        size_t mUsed;
        Page* mpNext;
        char* Data() { return reinterpret_cast<char*>(this) + kPageHeaderSize; }
    };
    static_assert(sizeof(Page) <= kPageHeaderSize, "page header fits its padding");

    struct ObjWrapperBase {
        virtual ~ObjWrapperBase() = default;
        ObjWrapperBase* mpNext = nullptr;
    };
    template <class T>
    struct ObjWrapper : ObjWrapperBase {
        template <class... Args>
        explicit ObjWrapper(Args&&... args) : mObject(std::forward<Args>(args)...)
        {
        }
        T mObject;
    };

    explicit LinearHeap(size_t defaultPageSize) : mDefaultPageSize(defaultPageSize) {}
    ~LinearHeap() { FreeAll(); }
    LinearHeap(const LinearHeap&) = delete;
    LinearHeap& operator=(const LinearHeap&) = delete;

    // Null when the alignment is not a power of two up to kMaxAlignment, or when
    // the heap cannot supply a page.
    void* Allocate(size_t size, size_t alignment = alignof(std::max_align_t));

    // Constructs a T in the heap; its destructor runs at the next Reset or FreeAll.
    template <class T, class... Args>
    T* New(Args&&... args)
    {
        static_assert(alignof(ObjWrapper<T>) <= kMaxAlignment, "over-aligned type");
        void* memory = Allocate(sizeof(ObjWrapper<T>), alignof(ObjWrapper<T>));
        if (!memory)
            return nullptr;
        auto* wrapper = new (memory) ObjWrapper<T>(std::forward<Args>(args)...);
        wrapper->mpNext = mpObjects;
        mpObjects = wrapper;
        ++mObjectCount;
        return &wrapper->mObject;
    }

    // A page of at least `size` bytes linked after `previous` (first when null);
    // it becomes the current page. Null when the heap refuses.
    Page* AllocPage(size_t size, Page* previous);
    // Runs the destructors, then empties every page; the pages stay.
    void Reset();
    // Runs the destructors and returns every page; the heap grows again on demand.
    void FreeAll();

    int GetPageCount() const { return mPageCount; }
    int GetObjectCount() const { return mObjectCount; }
    size_t GetTotalPageBytes() const { return mTotalPageBytes; }
    size_t GetDefaultPageSize() const { return mDefaultPageSize; }
    Page* GetFirstPage() const { return mpFirstPage; }
    Page* GetCurrentPage() const { return mpCurrentPage; }

private:
    void DestroyObjects();

    Page* mpFirstPage = nullptr;
    Page* mpCurrentPage = nullptr;
    ObjWrapperBase* mpObjects = nullptr; // newest first
    int mPageCount = 0;
    int mObjectCount = 0;
    size_t mTotalPageBytes = 0;
    size_t mDefaultPageSize;
};
