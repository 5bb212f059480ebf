/*
 * Keeps the messages by id and, apart from them, a queue of ids. An id can be queued without a
 * message, and leaving the queue does not delete one.
 */
#include "shell/messages/SystemMessageCollectionBase.h"

#include "shell/messages/SystemMessageBase.h"

namespace {
// The queue grows by its capacity, by 8 from empty.
constexpr int kQueueStep = 8;
} // namespace

SystemMessageCollectionBase::~SystemMessageCollectionBase()
{
    for (auto& entry : mMessages)
        delete entry.second;
    mMessages.clear();
}

SystemMessageBase* SystemMessageCollectionBase::GetOrCreate(int id)
{
    if (SystemMessageBase** found = mMessages.Find(id))
        return *found;
    SystemMessageBase* message = CreateMessage();
    if (!message)
        return nullptr;
    message->mId = id;
    mMessages[id] = message;
    return message;
}

int SystemMessageCollectionBase::Push(int id)
{
    for (int i = 0; i < mQueue.GetSize(); ++i)
        if (mQueue[i] == id)
            return i;
    // Each id is removed only after its OnDisplaced call, so it is still the front during it. With
    // 5 queued, Push(7) displaces 5, removes it and returns 0.
    while (!mQueue.IsEmpty()) {
        const int front = mQueue[0];
        if (SystemMessageBase** message = mMessages.Find(front))
            (*message)->OnDisplaced();
        mQueue.RemoveElement(0);
    }
    mQueue.Add(id, kQueueStep);
    return mQueue.GetSize() - 1;
}

void SystemMessageCollectionBase::Remove(int id)
{
    // Runs backwards, so a removal shifts only entries already checked.
    for (int i = mQueue.GetSize() - 1; i >= 0; --i)
        if (mQueue[i] == id)
            mQueue.RemoveElement(i);
}

void SystemMessageCollectionBase::FreeMainTexts()
{
    for (auto& entry : mMessages)
        entry.second->FreeMainText();
}
