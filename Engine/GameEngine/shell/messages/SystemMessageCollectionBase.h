#pragma once

#include "containers/DCArray.h"
#include "containers/Map.h"

class SystemMessageBase;

// A platform's set of system messages by id, with a queue that keeps at most
// one message in front: pushing a new one displaces the current one. No
// platform here installs a collection, so the current one is always absent.
class SystemMessageCollectionBase {
public:
    SystemMessageCollectionBase() = default;
    SystemMessageCollectionBase(const SystemMessageCollectionBase&) = delete;
    SystemMessageCollectionBase& operator=(const SystemMessageCollectionBase&) = delete;
    // Deletes every message it holds.
    virtual ~SystemMessageCollectionBase();

    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual void Show(int id) = 0;
    // Makes a message object for a new id.
    virtual SystemMessageBase* CreateMessage() = 0;
    virtual void Hide(int id) = 0;
    virtual bool IsShowing() = 0;
    virtual void ClearQueue() { mQueue.Clear(); }

    // The message of the id, created (and given the id) when absent; null
    // only when the collection makes none.
    SystemMessageBase* GetOrCreate(int id);
    // Already queued: its index. Otherwise every queued message is told it
    // was displaced and leaves the queue, then the id is queued alone (index 0).
    int Push(int id);
    // Removes every occurrence of the id, keeping the others in order.
    void Remove(int id);
    // The first queued id, -1 when the queue is empty.
    int Front() const { return mQueue.IsEmpty() ? -1 : mQueue[0]; }
    int GetQueueCount() const { return mQueue.GetSize(); }
    void FreeMainTexts();

    // The installed collection; none on this platform.
    static SystemMessageCollectionBase* GetCurrent() { return spCurrent; }
    static bool HasCurrent() { return spCurrent != nullptr; }

protected:
    Map<int, SystemMessageBase*> mMessages;
    DCArray<int> mQueue;

private:
    static inline SystemMessageCollectionBase* spCurrent = nullptr;
};
