#include "shell/messages/PendingSystemMessages.h"

int PendingSystemMessages::Add(Function function)
{
    const int id = NextUniqueID(true);
    mOrder.Add(id);
    mCalls[id] = function;
    return id;
}

void PendingSystemMessages::Process()
{
    // The count is read again before each step: a call may add another.
    for (int i = 0; i < mOrder.GetSize(); ++i) {
        const Function* function = mCalls.Find(mOrder[i]);
        if (function && *function)
            (*function)();
    }
    mOrder.Clear();
    mCalls.clear();
}

PendingSystemMessages& PendingSystemMessages::GetInstance()
{
    static PendingSystemMessages sInstance;
    return sInstance;
}
