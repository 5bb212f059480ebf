/*
 * Tracks which callbacks depend on which guard, as one doubly linked chain per guard whose head
 * sits in a hash map. Rebind moves a callback between chains, and construction and destruction use
 * the same path. When a guard goes, ReleaseGuard empties its chain, deleting callbacks through
 * their sets where it can and otherwise cutting them off from their target.
 */
#include "propertyset/KeyCallbackTarget.h"

#include <unordered_map>

#include "propertyset/PropertySet.h"

// The first callback of each guard; the rest hang on its links. Main thread
// only, like the sets.
struct GuardRegistry {
    static std::unordered_map<const void*, GuardedKeyCallback*>& Heads()
    {
        // Allocated and not freed, so callbacks destroyed late in program exit still find the map.
        static auto* heads = new std::unordered_map<const void*, GuardedKeyCallback*>();
        return *heads;
    }

    static void Add(const void* guard, GuardedKeyCallback* callback)
    {
        GuardedKeyCallback*& head = Heads()[guard];
        callback->mpPrevOfGuard = nullptr;
        callback->mpNextOfGuard = head;
        if (head)
            head->mpPrevOfGuard = callback;
        head = callback;
    }

    static void Remove(const void* guard, GuardedKeyCallback* callback)
    {
        if (!guard)
            return;
        GuardedKeyCallback* prev = callback->mpPrevOfGuard;
        GuardedKeyCallback* next = callback->mpNextOfGuard;
        if (prev) {
            prev->mpNextOfGuard = next;
        } else {
            // Without a predecessor the callback must be the head; if it is not, it was not
            // registered and nothing is touched.
            auto it = Heads().find(guard);
            if (it == Heads().end() || it->second != callback)
                return; // not registered
            if (next)
                it->second = next;
            else
                Heads().erase(it);
        }
        if (next)
            next->mpPrevOfGuard = prev;
        callback->mpPrevOfGuard = nullptr;
        callback->mpNextOfGuard = nullptr;
    }

    static GuardedKeyCallback* First(const void* guard)
    {
        auto it = Heads().find(guard);
        return it == Heads().end() ? nullptr : it->second;
    }
};

GuardedKeyCallback::GuardedKeyCallback(const void* guard)
{
    Rebind(guard);
}

GuardedKeyCallback::~GuardedKeyCallback()
{
    GuardRegistry::Remove(mpGuard, this);
}

void GuardedKeyCallback::Rebind(const void* guard)
{
    GuardRegistry::Remove(mpGuard, this);
    mpGuard = guard;
    if (guard)
        GuardRegistry::Add(guard, this);
}

void GuardedKeyCallback::ReleaseGuard(const void* guard)
{
    if (!guard)
        return;
    // The head is looked up afresh each round, because the callback handled last may be deleted.
    while (GuardedKeyCallback* callback = GuardRegistry::First(guard)) {
        // A set deletes an owned callback, which takes it out of the registry;
        // one marked not owned comes round again, without its set.
        if (callback->mpOwnerSet && callback->mpOwnerSet->DeleteKeyCallback(callback->mOwnerKey, callback))
            continue;
        callback->DropTarget();
        GuardRegistry::Remove(guard, callback);
        // With no guard left, the callback's destructor later finds nothing to remove.
        callback->mpGuard = nullptr;
    }
}

bool GuardedKeyCallback::HasCallbacksGuardedBy(const void* guard)
{
    return guard && GuardRegistry::First(guard) != nullptr;
}
