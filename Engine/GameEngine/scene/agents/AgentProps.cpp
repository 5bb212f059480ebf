#include <deque>

#include "meta/GetMetaClassDescription.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"

namespace {

// Moves the store's one lock from the old record to the new one.
void StoreLocked(Handle<PropertySet>& store, const Handle<PropertySet>& value)
{
    HandleObjectInfo* old = store.GetHandleObjectInfo();
    HandleObjectInfo* record = value.GetHandleObjectInfo();
    if (old == record)
        return;
    if (old)
        old->ModifyLockCount(-1);
    store = value;
    if (record)
        record->ModifyLockCount(1);
}

// True while a live agent reads the record's set as its agent property set.
bool HeldByLiveAgent(const HandleObjectInfo* record)
{
    for (Agent* agent = Agent::GetAgentList().GetHead(); agent; agent = Agent::AgentList::Next(agent))
        if (agent->GetAgentProps().GetHandleObjectInfo() == record)
            return true;
    return false;
}

// The set's name is the agent's name twice, so two live agents of one name
// (scenes with a shared agent open together) would share one set, and making
// the second empties the first's keys, parents and callbacks: the second
// takes the first name of "... Agent Properties #N" that no live agent holds.
String AgentPropsName(ObjCacheMgr& cache, const String& name)
{
    const String base = String("\"") + name + ":" + name + "\" Agent Properties";
    String candidate = base;
    for (int n = 2;; ++n) {
        HandleObjectInfo* record = cache.FindObject(candidate);
        if (!record || !record->mpObject || !HeldByLiveAgent(record))
            return candidate;
        candidate = base + " #" + String(n);
    }
}

} // namespace

Handle<PropertySet> Agent::GetTransientProps()
{
    return mAgentTransientProps.GetHandle();
}

void Agent::SetProps(const Handle<PropertySet>& agentProps, const Handle<PropertySet>& runtimeProps)
{
    StoreLocked(mhAgentProps, agentProps);
    StoreLocked(mhRuntimeProps, runtimeProps);
    if (PropertySet* set = mhAgentProps.GetObject())
        set->SetRedirectTarget(mhRuntimeProps);
}

Handle<PropertySet> Agent::CreateAgentProperties(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return Handle<PropertySet>();
    const String resourceName = AgentPropsName(*cache, name);
    HandleObjectInfo* record = cache->FindObject(resourceName);
    if (!record || !record->mpObject) {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (!set)
            return Handle<PropertySet>();
        set->mPropertyFlags.Set(kNewAgentPropsFlag, true);
        if (!record || !record->HasFlag(HandleObjectInfo::eLoadable)) {
            record = cache->AddObject<PropertySet>(resourceName, set);
            if (!record || record->mpObject != set) {
                // The name is taken by a record the cache keeps; it cannot hold this set.
                GetMetaClassDescription<PropertySet>()->Delete(set);
                return Handle<PropertySet>();
            }
        } else {
            record->ResetLoadState();
            record->mFlags &= ~HandleObjectInfo::eUnloaded;
            record->SetObject(set);
        }
        record->mFlags |= HandleObjectInfo::eLoaded;
    }
    auto* set = static_cast<PropertySet*>(record->mpObject);
    set->mPropertyFlags.Set(kAgentPropsFlags, true);
    set->Clear();
    record->SetNonPurgeable(true);
    return Handle<PropertySet>(record);
}

void Agent::ReleaseAgentProps(Handle<PropertySet>& props)
{
    HandleObjectInfo* record = props.GetHandleObjectInfo();
    PropertySet* set = props.GetObject();
    props.Clear();
    if (!record)
        return;
    if (set) {
        set->Clear();
        set->SetRedirectTarget(Handle<PropertySet>());
    }
    record->SetNonPurgeable(false);
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (cache && record->mpObject && cache->IsFlushable(record))
        cache->FlushCachedObject(record);
}

Handle<PropertySet> Agent::GetSceneProperties()
{
    Handle<PropertySet> found;
    if (!mhRuntimeProps.GetObject())
        return found;
    // Breadth first; a set reached twice (two paths up the chain) is walked once.
    std::deque<Handle<PropertySet>> queue{mhRuntimeProps};
    Set<PropertySet*> seen;
    while (!queue.empty()) {
        Handle<PropertySet> handle = queue.front();
        queue.pop_front();
        PropertySet* set = handle.GetObject();
        if (!set || !seen.insert(set).second)
            continue;
        if (set->mPropertyFlags.Test(kScenePropsFlag))
            found = handle;
        for (const Handle<PropertySet>& parent : set->GetParentList())
            queue.push_back(parent);
    }
    return found;
}

Handle<PropertySet> Agent::GetFirstParentProps()
{
    PropertySet* runtime = mhRuntimeProps.GetObject();
    if (!runtime)
        return Handle<PropertySet>();
    Set<Handle<PropertySet>> parents;
    runtime->GetParents(parents, false);
    return parents.empty() ? Handle<PropertySet>() : *parents.begin();
}

Set<Handle<PropertySet>> Agent::GetClassProperties()
{
    Set<Handle<PropertySet>> classes;
    PropertySet* first = GetFirstParentProps().GetObject();
    if (!first)
        return classes;
    Set<Handle<PropertySet>> parents;
    first->GetParents(parents, false);
    for (const Handle<PropertySet>& parent : parents)
        if (PropertySet* set = parent.GetObject(); set && !set->IsRunTime())
            classes.insert(parent);
    return classes;
}
