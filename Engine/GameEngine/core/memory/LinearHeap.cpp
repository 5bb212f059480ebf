/*
 * Hands out memory by advancing an offset through a linked list of pages, and adds a page when the
 * current one and those after it have no room. New threads its objects onto a list inside those
 * same pages, so Reset and FreeAll run the destructors before touching page memory. Reset rewinds
 * the pages for reuse, while FreeAll gives them back.
 */
#include "core/memory/LinearHeap.h"

#include "core/memory/Heap.h"

void* LinearHeap::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kMaxAlignment)
        return nullptr;
    Page* last = nullptr;
    for (Page* page = mpCurrentPage; page; page = page->mpNext) {
        mpCurrentPage = page;
        last = page;
        // Rounds up to the alignment: with 5 bytes used and alignment 8, (5 + 7) & ~7 gives offset
        // 8. Subtracting the offset from the capacity below keeps a huge size from wrapping the
        // check.
        const size_t offset = (page->mUsed + alignment - 1) & ~(alignment - 1);
        if (offset <= page->mCapacity && size <= page->mCapacity - offset) {
            page->mUsed = offset + size;
            return page->Data() + offset;
        }
        // Pages passed over keep their free tail until the next reset.
    }
    Page* page = AllocPage(size, last);
    if (!page)
        return nullptr;
    page->mUsed = size;
    return page->Data();
}

LinearHeap::Page* LinearHeap::AllocPage(size_t size, Page* previous)
{
    const size_t capacity = size > mDefaultPageSize ? size : mDefaultPageSize;
    // Checked by subtraction, so adding the header cannot overflow.
    if (capacity > Heap::kMaxRequest - kPageHeaderSize)
        return nullptr;
    void* memory = Heap::Alloc(kPageHeaderSize + capacity);
    if (!memory)
        return nullptr;
    Page* page = new (memory) Page{capacity, 0, nullptr};
    if (previous) {
        page->mpNext = previous->mpNext;
        previous->mpNext = page;
    } else {
        page->mpNext = mpFirstPage;
        mpFirstPage = page;
    }
    ++mPageCount;
    mTotalPageBytes += capacity;
    mpCurrentPage = page;
    return page;
}

void LinearHeap::DestroyObjects()
{
    ObjWrapperBase* wrapper = mpObjects;
    mpObjects = nullptr;
    mObjectCount = 0;
    while (wrapper) {
        // The link lives inside the wrapper, so it is read before the destructor ends it.
        ObjWrapperBase* next = wrapper->mpNext;
        wrapper->~ObjWrapperBase();
        wrapper = next;
    }
}

void LinearHeap::Reset()
{
    DestroyObjects();
    for (Page* page = mpFirstPage; page; page = page->mpNext)
        page->mUsed = 0;
    mpCurrentPage = mpFirstPage;
}

void LinearHeap::FreeAll()
{
    DestroyObjects();
    Page* page = mpFirstPage;
    while (page) {
        Page* next = page->mpNext;
        page->~Page();
        Heap::Free(page);
        page = next;
    }
    mpFirstPage = nullptr;
    mpCurrentPage = nullptr;
    mPageCount = 0;
    mTotalPageBytes = 0;
}
