/*
 * Brings a scene up and takes it down again. Initialize takes counts on the cached scene, locks
 * the referenced scenes, creates the agents and then enters the scene in sSceneList. Shutdown
 * undoes these steps and clears mbActive, so the scene can be initialized again. Preload only
 * prepares the render objects ahead of time.
 */
#include "core/console/ConsoleBase.h"
#include "resource/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

void Scene::Initialize()
{
    if (mbActive) {
        ConsolePrintf(0, nullptr, "Scene \"%s\" is already active, can't initialize twice!\n", mName.c_str());
        return;
    }
    mbShuttingDown = false;
    // Shutdown gives both counts back, but only when mbActive shows that Initialize got through.
    if (mpCacheInfo) {
        mpCacheInfo->ModifyHandleCount(1);
        mpCacheInfo->ModifyLockCount(1);
    }
    AddCameraLayer(mName, 0);

    // The scene's own agent comes before every other agent.
    AgentInfo* own = FindAgentInfo(Symbol(mName));
    if (own && !own->mpAgent)
        CreateAgentFromInfo(own);
    LockReferencedScenes();
    CreateReferencedAgents();
    for (AgentInfo* record = mAgentList.GetHead(); record;) {
        AgentInfo* next = LinkedList<AgentInfo, 0>::Next(record);
        // Records that already have an agent, from the steps above, are passed over, so none gets
        // a second one.
        if (!record->IsTransient() && !record->mhReferenceScene.GetObject() && !record->mpAgent)
            CreateAgentFromInfo(record);
        record = next;
    }

    mbActive = true;
    sSceneList.PushBack(this);
    // PushBack only puts the scene at the tail. This call moves it to its place by priority, and
    // does so only because mbActive is already true.
    SetRenderPriority(mRenderPriority);
    Agent::SetupPendingAgents();
    GetLightGroup(Symbol(kDefaultLightGroup), true);
}

void Scene::Shutdown()
{
    // Destroy callbacks may ask for this very shutdown again (through
    // RemoveAll); the running one finishes the work.
    if (mbInShutdown)
        return;
    mbInShutdown = true;
    mbShuttingDown = true;
    mCameraChangeCallbacks.Clear();
    AnimationSeam::Get().DeleteUnreferenced();
    DeleteLightGroups();
    if (mbActive)
        UnlockReferencedScenes();
    UnlinkAllReferenceParents();
    ProcessAgentDeletions();

    // Nothing else deletes records meanwhile: queued deletions are refused
    // while the scene shuts down.
    for (AgentInfo* record = mAgentList.GetHead(); record;) {
        AgentInfo* next = LinkedList<AgentInfo, 0>::Next(record);
        if (record->mpAgent) {
            record->mpAgent->DetachFromHierarchy();
            Agent::DestroyAgent(record->mpAgent);
            record->ReleaseRuntimeProps(*this);
            // Transient records go with their agent, while the others stay in the list for the
            // next Initialize.
            if (record->IsTransient()) {
                mAgentList.Remove(record);
                AgentInfo::Destroy(record);
            }
        }
        record = next;
    }

    PropertySet::UpdateAllPendingCallbacks();
    sSceneList.Remove(this);
    DeleteCameraLayers();
    // Must be tested before mbActive is cleared below, or the counts would never be returned.
    if (mbActive && mpCacheInfo) {
        mpCacheInfo->ModifyLockCount(-1);
        mpCacheInfo->ModifyHandleCount(-1);
    }
    mbPrepared = false;
    mbActive = false;
    mbInShutdown = false;
}

void Scene::Preload()
{
    if (!mbPreloadable)
        return;
    ConsolePrintf(2, nullptr, "Preloading Scene '%s' on frame %u...\n", mName.c_str(), ObjCacheMgr::GetCurrentFrame());
    PrepareRenderObjects();
    mbPrepared = true;
}
