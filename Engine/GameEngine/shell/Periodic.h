#pragma once

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"

// Base of objects that want one Update call per frame. Every object is linked
// into one process-wide list from construction to destruction, the newest at
// the front, and the frame updates the list from front to back. An Update may
// destroy its own object, the next one or any other: the walk's cursor moves
// past an object that is destroyed under it. Objects made during the walk are
// first updated in the next frame. Main thread only.
class Periodic : public ListNode<Periodic, 0> {
public:
    Periodic();
    virtual ~Periodic();
    Periodic(const Periodic&) = delete;
    Periodic& operator=(const Periodic&) = delete;

    // The object's per-frame work; it reads the frame delta from the frame clock.
    virtual void Update() = 0;

    // One Update of every object, front to back.
    static void UpdateAll();
    static int GetCount() { return sList.GetCount(); }
    static Periodic* GetFirst() { return sList.GetHead(); }
    static Periodic* GetNext(Periodic* object) { return LinkedList<Periodic, 0>::Next(object); }

private:
    // A walk in progress: the object it visits next. Walks nest when an
    // Update runs the pass again; the innermost is first.
    struct Walk {
        Periodic* mpNext;
        Walk* mpOuter;
    };

    static inline LinkedList<Periodic, 0> sList;
    static inline Walk* spWalk = nullptr;
};
