#pragma once

#include "core/console/Invariant.h"
#include "core/list/ListNode.h"

// Intrusive doubly linked list: the elements carry the links through their
// ListNode<T,N> base, so linking allocates nothing and removal is constant-time.
template <class T, int N>
class LinkedList {
public:
    using Node = ListNode<T, N>;

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    int GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    T* GetHead() const { return mpHead; }
    T* GetTail() const { return mpTail; }

    static T* Next(T* element) { return Links(element)->mpNext; }
    static T* Prev(T* element) { return Links(element)->mpPrev; }

    // Inserts before position; a null position appends.
    void Insert(T* position, T* element)
    {
        Node* links = Links(element);
        // An element still linked (here or in another list) would tie the lists together.
        CHECK_OR_RETURN(links->mpNext == nullptr && links->mpPrev == nullptr && element != mpHead);
        if (position == nullptr) {
            links->mpNext = nullptr;
            links->mpPrev = mpTail;
            if (mpTail)
                Links(mpTail)->mpNext = element;
            else
                mpHead = element;
            mpTail = element;
        } else if (position == mpHead) {
            links->mpPrev = nullptr;
            links->mpNext = mpHead;
            Links(mpHead)->mpPrev = element;
            mpHead = element;
            if (mpTail == nullptr)
                mpTail = element;
        } else {
            T* before = Links(position)->mpPrev;
            links->mpPrev = before;
            links->mpNext = position;
            if (before)
                Links(before)->mpNext = element;
            Links(position)->mpPrev = element;
        }
        ++mCount;
    }

    void PushBack(T* element) { Insert(nullptr, element); }

    // False when the element is not in the list (an unlinked middle element).
    bool Remove(T* element)
    {
        if (element == nullptr)
            return false;
        Node* links = Links(element);
        if (element == mpHead) {
            mpHead = links->mpNext;
            if (mpHead)
                Links(mpHead)->mpPrev = nullptr;
            else
                mpTail = nullptr;
        } else if (element == mpTail) {
            mpTail = links->mpPrev;
            if (mpTail)
                Links(mpTail)->mpNext = nullptr;
            else
                mpHead = nullptr;
        } else {
            if (links->mpPrev == nullptr || links->mpNext == nullptr)
                return false;
            Links(links->mpPrev)->mpNext = links->mpNext;
            Links(links->mpNext)->mpPrev = links->mpPrev;
        }
        links->mpPrev = nullptr;
        links->mpNext = nullptr;
        --mCount;
        return true;
    }

    // Unlinks and deletes every element through its virtual destructor.
    void DeleteAll()
    {
        while (mpHead) {
            T* element = mpHead;
            Remove(element);
            delete element;
        }
    }

    bool Contains(const T* element) const
    {
        for (T* e = mpHead; e; e = Links(e)->mpNext)
            if (e == element)
                return true;
        return false;
    }

protected:
    static Node* Links(T* element) { return static_cast<Node*>(element); }

    int mCount = 0;
    T* mpHead = nullptr;
    T* mpTail = nullptr;
};
