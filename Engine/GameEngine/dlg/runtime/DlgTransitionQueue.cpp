#include "dlg/runtime/DlgTransitionQueue.h"

DlgTransition& DlgTransitionQueue::Add(int kind, int priority)
{
    auto at = mEntries.begin();
    while (at != mEntries.end() && at->mPriority >= priority)
        ++at;
    return *mEntries.emplace(at, kind, priority);
}

DlgTransition* DlgTransitionQueue::Front()
{
    return mEntries.empty() ? nullptr : &mEntries.front();
}

bool DlgTransitionQueue::PopFront()
{
    if (mEntries.empty())
        return false;
    mEntries.pop_front();
    return true;
}

void DlgTransitionQueue::CopyFrom(const DlgTransitionQueue& other)
{
    if (&other == this)
        return;
    // Built aside first so that a copy that throws leaves this queue whole.
    std::list<DlgTransition> copy(other.mEntries);
    mEntries.swap(copy);
}
