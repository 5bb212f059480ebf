#include "dlg/runtime/DlgTransitionQueue.h"

#include <iterator>

DlgTransition& DlgTransitionQueue::Add(int kind, int priority)
{
    auto at = mEntries.begin();
    while (at != mEntries.end() && at->mPriority >= priority)
        ++at;
    if (mSpare.empty())
        return *mEntries.emplace(at, kind, priority);
    // A node let go of before, its payload already emptied.
    mEntries.splice(at, mSpare, mSpare.begin());
    DlgTransition& entry = *std::prev(at);
    entry.mKind = kind;
    entry.mPriority = priority;
    return entry;
}

void DlgTransitionQueue::Clear()
{
    while (PopFront()) {
    }
}

DlgTransition* DlgTransitionQueue::Front()
{
    return mEntries.empty() ? nullptr : &mEntries.front();
}

bool DlgTransitionQueue::PopFront()
{
    if (mEntries.empty())
        return false;
    // What the payload holds goes now; the node is kept for the next Add.
    mEntries.front().mPayload.Clear();
    mSpare.splice(mSpare.begin(), mEntries, mEntries.begin());
    return true;
}

void DlgTransitionQueue::CopyFrom(const DlgTransitionQueue& other)
{
    if (&other == this)
        return;
    // The usual case, a trial run put back on an empty queue: the entries
    // go to the spare nodes rather than back to the pools.
    if (other.mEntries.empty()) {
        Clear();
        return;
    }
    // Built aside first so that a copy that throws leaves this queue whole.
    EntryList copy(other.mEntries);
    mEntries.swap(copy);
}
