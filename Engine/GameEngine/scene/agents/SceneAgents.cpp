/*
 * Creates and frees agent records and carries out the deletion of agents in two stages.
 * DestroyAgent only queues a weak pointer; ProcessAgentDeletions later takes the record off the
 * ordered list, destroys the agent, settles its runtime set and frees the record, in that order.
 * FindAgentInfo joins the stages, since the queue holds agents and the record is looked up by name
 * symbol.
 */
#include <new>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "scene/agents/AgentKeys.h"
#include "scene/Scene.h"

SceneAgentInfo* SceneAgentInfo::Create()
{
    void* memory = Heap::Alloc(sizeof(SceneAgentInfo));
    return memory ? new (memory) SceneAgentInfo() : nullptr;
}

void SceneAgentInfo::Destroy(SceneAgentInfo* record)
{
    if (!record)
        return;
    // Running the destructor also unlinks the record from the name set through its auto-unlink
    // hook; the list has no such hook, so a record still listed here would leave a dangling entry.
    record->~SceneAgentInfo();
    Heap::Free(record);
}

bool SceneAgentInfo::IsTransient()
{
    bool transient = false;
    mAgentSceneProps.GetKeyValue<bool>(AgentKeys::kSceneTransient, transient, 1);
    return transient;
}

void SceneAgentInfo::CopyValuesFrom(const SceneAgentInfo& from)
{
    mAgentName = from.mAgentName;
    mAgentNameSymbol = from.mAgentNameSymbol;
    mAgentSceneProps.ImportKeysFrom(const_cast<PropertySet&>(from.mAgentSceneProps), false, true,
                                    Handle<PropertySet>());
    // The handle is copied, not the keys: both records then refer to the same runtime set.
    mhAgentRuntimeProps = from.mhAgentRuntimeProps;
    mhReferenceScene = from.mhReferenceScene;
}

void SceneAgentInfo::ReleaseRuntimeProps(Scene& scene)
{
    PropertySet* set = mhAgentRuntimeProps.GetObject();
    if (!set)
        return;
    const bool transient = IsTransient();
    if (transient)
        set->ClearKeys(false);

    // The keep-or-release decision compares the set with what it inherits
    // (the pruning, the start visibility), so it is made before the set
    // leaves its parents, not after: unlinked first, nothing would be pruned
    // and a set holding only the start visibility would never be released.
    bool release = false;
    // With a lock held, release stays false: the set is still unlinked below, but the record keeps
    // its handle.
    if (mhAgentRuntimeProps.GetHandleObjectInfo()->mLockCount == 0) {
        if (transient || scene.IsExcludedFromSaveGames()) {
            release = true;
        } else {
            set->PruneKeysMatchingParents();
            // A set whose one own key repeats the start visibility keeps nothing.
            if (set->GetNumKeys(false) == 1) {
                // With an inherited start visibility of true, a lone runtime visibility of true
                // releases the set, while false is a real change and keeps it.
                bool visible = false;
                bool startVisible = false;
                release = set->GetKeyValue<bool>(AgentKeys::kRuntimeVisible, visible, 1) &&
                          set->GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, startVisible, 1) &&
                          visible == startVisible;
            }
        }
    }
    // Done for kept sets too; CreateAgentFromInfo gives a kept set its scene-set parent again when
    // the agent is next made.
    set->UnlinkFromParents();
    if (!release)
        return;

    set->Clear();
    // The local handle still names the set once the record has let go of it, so that it can be
    // marked purgeable last.
    Handle<PropertySet> released = mhAgentRuntimeProps;
    mhAgentRuntimeProps.Clear();
    released.MakePurgeable();
}

// A record that already has this name comes back unchanged and parentProps is ignored, because
// AddAgentInfo rewrites an existing record for transient agents only.
Scene::AgentInfo* Scene::AddAgent(const String& name, const Handle<PropertySet>& parentProps)
{
    return AddAgentInfo(name, parentProps, Vector3(0.0f, 0.0f, 0.0f), Quaternion::Identity, false);
}

void Scene::DestroyAgent(const Ptr<Agent>& agent)
{
    if (mbShuttingDown) {
        ConsolePrintf(0, nullptr, "Unable to delete agent; scene is shutting down.\n");
        return;
    }
    if (!agent)
        return;
    for (const WeakPointer<Agent>& queued : mAgentsToDelete)
        if (queued.get() == agent.get())
            return;
    // Held weakly, so an agent that dies before the next pass reads as null there and is skipped.
    mAgentsToDelete.Add(WeakPointer<Agent>(agent.get()));
}

Scene::AgentInfo* Scene::FindAgentInfo(Symbol name) const
{
    auto it = mAgentInfoSet.find(name.mCrc64);
    return it == mAgentInfoSet.end() ? nullptr : const_cast<AgentInfo*>(&*it);
}

void Scene::ProcessAgentDeletions()
{
    if (mAgentsToDelete.IsEmpty())
        return;
    // Taken out first: destroy callbacks may queue more, for the next pass.
    const DCArray<WeakPointer<Agent>> queue = mAgentsToDelete;
    mAgentsToDelete.Clear();
    for (const WeakPointer<Agent>& queued : queue) {
        Agent* agent = queued.get();
        if (!agent)
            continue;
        AgentInfo* record = FindAgentInfo(agent->mNameSymbol);
        if (!record)
            continue;
        // Off the list before the agent is destroyed, so a list walk during destruction does not
        // meet it; FindAgentInfo still finds it until Destroy.
        mAgentList.Remove(record);
        if (record->mpAgent) {
            record->mpAgent->DetachFromHierarchy();
            Agent::DestroyAgent(record->mpAgent);
            // Needs the record alive, as it reads the transient flag from the scene set and the
            // handle from the record.
            record->ReleaseRuntimeProps(*this);
        }
        AgentInfo::Destroy(record);
    }
}

// Frees the records alone: no Agent::DestroyAgent and no ReleaseRuntimeProps. The head is read
// afresh each round because the previous one has been freed.
void Scene::DeleteAllAgentInfos()
{
    while (AgentInfo* record = mAgentList.GetHead()) {
        mAgentList.Remove(record);
        AgentInfo::Destroy(record);
    }
}
