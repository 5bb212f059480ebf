#pragma once

#include <list>

#include "dlg/runtime/DlgPoolAllocator.h"
#include "propertyset/PropertySet.h"

// One pending transition of a run: what to do, how urgent, and what it
// needs to do it (a jump's target, for one).
struct DlgTransition {
    int mKind = 0;
    int mPriority = 0;
    PropertySet mPayload;

    DlgTransition(int kind, int priority) : mKind(kind), mPriority(priority) {}
    DlgTransition(const DlgTransition& other) = default;
};

// The pending transitions of a run, highest priority first; among equal
// priorities the earliest queued comes first. The run acts on the front one
// and then forgets them all.
// Pooled (see DlgPooled), entries included.
class DlgTransitionQueue : public DlgPooled {
public:
    // The kinds, with the priority their producers give them.
    enum Kind : int { eJump = 1, eEvaluationStop = 2, eStop = 3, eHalt = 4 };
    enum Priority : int {
        eJumpPriority = 500,
        eEvaluationStopPriority = 500,
        eStopPriority = 1000,
        eHaltPriority = 2000
    };

    DlgTransitionQueue() = default;
    DlgTransitionQueue(const DlgTransitionQueue&) = delete;
    DlgTransitionQueue& operator=(const DlgTransitionQueue&) = delete;
    ~DlgTransitionQueue() = default;

    // Queues a transition with an empty payload behind those of equal or
    // higher priority; the answer is the new entry, to fill the payload.
    DlgTransition& Add(int kind, int priority);
    // The front entry, or null.
    DlgTransition* Front();
    bool PopFront();
    void Clear();
    // Becomes a copy of the other queue, payloads included: a restored jump
    // must still know where it goes.
    void CopyFrom(const DlgTransitionQueue& other);

    int GetCount() const { return int(mEntries.size()); }
    using EntryList = std::list<DlgTransition, DlgPoolAllocator<DlgTransition>>;
    const EntryList& GetEntries() const { return mEntries; }

private:
    EntryList mEntries;
    // Nodes of entries acted on or dropped, their payloads emptied: a run
    // that queues and forgets transitions as it advances reuses them.
    EntryList mSpare;
};
