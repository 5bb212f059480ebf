/*
 * Keeps values in a doubly linked ring closed by a sentinel node, so linking and unlinking need no
 * special case for an empty list or for either end. An insertion gets its node from NewNode, which
 * draws memory through ListStorage; a removal unlinks the node before DeleteNode destroys the
 * value and gives the memory back. The sentinel serves as end() and lives as long as the list
 * does. The count is stored apart from the links, so code that changes one must change the other.
 * A list takes no lock of its own.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"

// Node storage of every List<T>: the size-class block pool of the node's size,
// looked up once per size and shared by every list. Nodes too big for a size
// class come from the tracked heap.
namespace ListStorage {
template <size_t Size>
BlockPool* PoolForNode()
{
    // The lookup runs on the first call for this Size and its result is kept, a null one included.
    static BlockPool* const pool = BlockPool::GetPoolForSize(Size);
    return pool;
}

template <size_t Size>
void* AllocNode()
{
    BlockPool* pool = PoolForNode<Size>();
    // Pool or heap is decided by Size alone, so FreeNode can repeat the choice without a mark in
    // the node. Memory must therefore be freed with the same Size it was allocated with.
    void* node = pool ? pool->Alloc(Size, "List") : Heap::Alloc(Size);
    if (node == nullptr)
        throw std::bad_alloc();
    return node;
}

template <size_t Size>
void FreeNode(void* node)
{
    BlockPool* pool = PoolForNode<Size>();
    if (pool)
        pool->Free(node);
    else
        Heap::Free(node);
}
} // namespace ListStorage

// Value list: a doubly linked ring of small nodes through a sentinel.
template <class T>
class List {
    // The sentinel is allocated as a bare NodeBase with no room for a value, so it must never be
    // cast to Node and read.
    struct NodeBase {
        NodeBase* mpNext;
        NodeBase* mpPrev;
    };
    struct Node : NodeBase {
        T mValue;
    };

public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        explicit iterator(NodeBase* node = nullptr) : mpNode(node) {}
        T& operator*() const { return static_cast<Node*>(mpNode)->mValue; }
        T* operator->() const { return &static_cast<Node*>(mpNode)->mValue; }
        iterator& operator++()
        {
            mpNode = mpNode->mpNext;
            return *this;
        }
        iterator& operator--()
        {
            mpNode = mpNode->mpPrev;
            return *this;
        }
        bool operator==(const iterator& other) const { return mpNode == other.mpNode; }
        bool operator!=(const iterator& other) const { return mpNode != other.mpNode; }

    private:
        // erase needs the node behind an iterator.
        friend class List;
        NodeBase* mpNode;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        explicit const_iterator(const NodeBase* node = nullptr) : mpNode(node) {}
        const T& operator*() const { return static_cast<const Node*>(mpNode)->mValue; }
        const T* operator->() const { return &static_cast<const Node*>(mpNode)->mValue; }
        const_iterator& operator++()
        {
            mpNode = mpNode->mpNext;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return mpNode == other.mpNode; }
        bool operator!=(const const_iterator& other) const { return mpNode != other.mpNode; }

    private:
        const NodeBase* mpNode;
    };

    // Even an empty list owns one allocated node, so default construction can throw
    // std::bad_alloc. With the copy operations declared there is no implicit move, and moving a
    // list copies it.
    List() : mpHead(NewSentinel()) {}
    List(const List& other) : mpHead(NewSentinel())
    {
        for (const T& value : other)
            PushBack(value);
    }
    List& operator=(const List& other)
    {
        if (this != &other) {
            // The old nodes are freed rather than reused, so iterators to elements go stale; the
            // sentinel stays, and with it end().
            Clear();
            for (const T& value : other)
                PushBack(value);
        }
        return *this;
    }
    ~List()
    {
        Clear();
        ListStorage::FreeNode<sizeof(NodeBase)>(mpHead);
    }

    uint32_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }

    iterator begin() { return iterator(mpHead->mpNext); }
    iterator end() { return iterator(mpHead); }
    const_iterator begin() const { return const_iterator(mpHead->mpNext); }
    const_iterator end() const { return const_iterator(mpHead); }

    // front and back need a non-empty list: in an empty one both links lead to the sentinel, which
    // has no value.
    T& front() { return static_cast<Node*>(mpHead->mpNext)->mValue; }
    T& back() { return static_cast<Node*>(mpHead->mpPrev)->mValue; }

    void PushBack(const T& value)
    {
        // Allocation or the value's copy may throw, so this comes before the count and the ring
        // change. In an empty list both neighbours are the sentinel, and the two writes below
        // close the ring around the single node.
        Node* node = NewNode(mpHead, mpHead->mpPrev, value);
        ++mCount;
        mpHead->mpPrev = node;
        node->mpPrev->mpNext = node;
    }

    void PushFront(const T& value)
    {
        Node* node = NewNode(mpHead->mpNext, mpHead, value);
        ++mCount;
        mpHead->mpNext = node;
        node->mpNext->mpPrev = node;
    }

    // Removes every node whose value equals the given one.
    void Remove(const T& value)
    {
        NodeBase* node = mpHead->mpNext;
        while (node != mpHead) {
            // Read now because DeleteNode frees the node. Removing 2 from 1, 2, 2, 3 leaves 1, 3
            // and a count of 2.
            NodeBase* next = node->mpNext;
            if (static_cast<Node*>(node)->mValue == value) {
                node->mpPrev->mpNext = next;
                next->mpPrev = node->mpPrev;
                --mCount;
                DeleteNode(static_cast<Node*>(node));
            }
            node = next;
        }
    }

    // Removes one node; returns the iterator after it.
    iterator erase(iterator it)
    {
        // The iterator must stand on an element of this list; end() would unlink and free the
        // sentinel. Erasing the last element returns end().
        NodeBase* node = it.mpNode;
        NodeBase* next = node->mpNext;
        node->mpPrev->mpNext = next;
        next->mpPrev = node->mpPrev;
        --mCount;
        DeleteNode(static_cast<Node*>(node));
        return iterator(next);
    }

    // The list is emptied before any value is released, so a release that
    // looks at the list sees it consistent.
    void Clear()
    {
        NodeBase* node = mpHead->mpNext;
        mpHead->mpNext = mpHead;
        mpHead->mpPrev = mpHead;
        mCount = 0;
        // The detached chain still ends at mpHead, since the last node's own mpNext was not
        // touched.
        while (node != mpHead) {
            NodeBase* next = node->mpNext;
            DeleteNode(static_cast<Node*>(node));
            node = next;
        }
    }

    static Node* NewNode(NodeBase* next, NodeBase* prev, const T& value)
    {
        // The memory is raw: only the value is constructed in place, and the links are plain
        // assignments. The ring does not reach the node until the caller updates its neighbours.
        void* memory = ListStorage::AllocNode<sizeof(Node)>();
        Node* node = static_cast<Node*>(memory);
        ::new (static_cast<void*>(&node->mValue)) T(value);
        node->mpNext = next;
        node->mpPrev = prev;
        return node;
    }

private:
    static NodeBase* NewSentinel()
    {
        NodeBase* sentinel = static_cast<NodeBase*>(ListStorage::AllocNode<sizeof(NodeBase)>());
        // A sentinel linked to itself is the empty state, where begin() equals end().
        sentinel->mpNext = sentinel;
        sentinel->mpPrev = sentinel;
        return sentinel;
    }
    static void DeleteNode(Node* node)
    {
        // Undoes NewNode: just the value was constructed, so just the value is destroyed before
        // the memory goes back under the same size.
        node->mValue.~T();
        ListStorage::FreeNode<sizeof(Node)>(node);
    }

    NodeBase* mpHead;
    uint32_t mCount = 0;
};
