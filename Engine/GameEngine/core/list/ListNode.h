#pragma once

// Links of an element that lives in an intrusive LinkedList<T,N>. A class that
// sits in several lists at once derives from several ListNode bases with
// different N.
template <class T, int N>
class ListNode {
public:
    T* mpPrev = nullptr;
    T* mpNext = nullptr;
};
