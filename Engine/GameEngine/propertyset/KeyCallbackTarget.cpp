#include "propertyset/KeyCallbackTarget.h"

#include <unordered_map>

#include "propertyset/PropertySet.h"

namespace {

// Live guarded callbacks by guard. Main thread only, like the sets.
std::unordered_multimap<const void*, GuardedKeyCallback*>& Registry()
{
    static auto* registry = new std::unordered_multimap<const void*, GuardedKeyCallback*>();
    return *registry;
}

void Unregister(const void* guard, GuardedKeyCallback* callback)
{
    if (!guard)
        return;
    auto& registry = Registry();
    auto range = registry.equal_range(guard);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == callback) {
            registry.erase(it);
            return;
        }
    }
}

} // namespace

GuardedKeyCallback::GuardedKeyCallback(const void* guard)
{
    Rebind(guard);
}

GuardedKeyCallback::~GuardedKeyCallback()
{
    Unregister(mpGuard, this);
}

void GuardedKeyCallback::Rebind(const void* guard)
{
    Unregister(mpGuard, this);
    mpGuard = guard;
    if (guard)
        Registry().emplace(guard, this);
}

void GuardedKeyCallback::ReleaseGuard(const void* guard)
{
    auto& registry = Registry();
    for (;;) {
        auto it = registry.find(guard);
        if (it == registry.end())
            return;
        GuardedKeyCallback* callback = it->second;
        // A set deletes an owned callback, which takes it out of the registry;
        // one marked not owned comes round again, without its set.
        if (callback->mpOwnerSet && callback->mpOwnerSet->DeleteKeyCallback(callback->mOwnerKey, callback))
            continue;
        callback->DropTarget();
        Unregister(guard, callback);
        callback->mpGuard = nullptr;
    }
}

bool GuardedKeyCallback::HasCallbacksGuardedBy(const void* guard)
{
    return Registry().count(guard) != 0;
}
