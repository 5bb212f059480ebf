#include "scene/requests/SceneRequests.h"

#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "scene/requests/SceneScriptCalls.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

PendingSceneOpen sPendingSceneOpen;
DCArray<Scene::AddSceneInfo> sPendingSceneAdds;
DCArray<String> sPendingSceneRemovals;

} // namespace

const PendingSceneOpen& GetPendingSceneOpen()
{
    return sPendingSceneOpen;
}

const DCArray<Scene::AddSceneInfo>& GetPendingSceneAdds()
{
    return sPendingSceneAdds;
}

const DCArray<String>& GetPendingSceneRemovals()
{
    return sPendingSceneRemovals;
}

namespace {

constexpr int kAddQueueStep = 4;

const String& PreOpenFunction()
{
    static const String sName("EngineOnScenePreOpen");
    return sName;
}

const String& OpenFinishedFunction()
{
    static const String sName("EngineOnSceneOpenFinished");
    return sName;
}

const String& AddFinishedFunction()
{
    static const String sName("EngineOnSceneAddFinished");
    return sName;
}

void CallWithScene(const String& function, Scene& scene)
{
    SceneScriptCalls& script = SceneScriptCalls::Get();
    if (script.FunctionExists(function))
        script.CallFunctionWithScene(function, scene);
}

// Every scene with queued deletions works them off. Destroy callbacks may
// shut scenes down meanwhile, so the walk holds weak pointers to the scenes
// it found.
void ProcessAllAgentDeletions()
{
    DCArray<WeakPointer<Scene>> scenes;
    for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
        if (!scene->GetAgentsToDelete().IsEmpty())
            scenes.Add(WeakPointer<Scene>(scene));
    for (const WeakPointer<Scene>& scene : scenes)
        if (Scene* live = scene.get())
            live->ProcessAgentDeletions();
}

// Each step below takes its queue out first: a request made by a command or
// a callback of the same step waits for the next frame instead of being
// wiped, and the queue walked is never the one appended to.

void OpenPendingScene()
{
    const PendingSceneOpen request = sPendingSceneOpen;
    sPendingSceneOpen = PendingSceneOpen();

    GameEngine::GetFrameTimer().ResetStats();
    Scene::RemoveAll();
    const Handle<Scene> handle(request.mSceneName);
    Scene* scene = handle.GetObject();
    if (!scene)
        return;
    ObjCacheMgr::AdvanceFrame();
    ObjCacheMgr::AdvanceRenderEpoch();
    const WeakPointer<Scene> alive(scene);
    scene->Initialize();
    if (!request.mCommand.empty())
        SceneScriptCalls::Get().ExecuteCommand(request.mCommand);
    if (alive)
        CallWithScene(OpenFinishedFunction(), *scene);
    LocalizationSeam::Get().SubtitleResetAll();
    // A callback may have shut the scene down again; a dead scene marked
    // prepared would skip its render objects' preparation when next opened.
    if (alive && scene->IsInitialized())
        scene->Preload();
}

void AddPendingScenes()
{
    if (sPendingSceneAdds.IsEmpty())
        return;
    const DCArray<Scene::AddSceneInfo> adds = sPendingSceneAdds;
    sPendingSceneAdds.Clear();
    for (const Scene::AddSceneInfo& add : adds) {
        const Handle<Scene> handle(add.mSceneName);
        Scene* scene = handle.GetObject();
        if (!scene)
            continue;
        const WeakPointer<Scene> alive(scene);
        if (!scene->IsInitialized()) {
            scene->Initialize();
            if (alive && scene->IsInitialized())
                scene->Preload();
        }
        if (!add.mCommand.empty())
            SceneScriptCalls::Get().ExecuteCommand(add.mCommand);
        if (alive)
            CallWithScene(AddFinishedFunction(), *scene);
    }
}

void RemovePendingScenes()
{
    if (sPendingSceneRemovals.IsEmpty())
        return;
    const DCArray<String> removals = sPendingSceneRemovals;
    sPendingSceneRemovals.Clear();
    for (const String& name : removals)
        if (const Ptr<Scene> scene = Scene::FindByName(name))
            scene->Shutdown();
}

} // namespace

void SetPendingSceneOpen(const String& sceneName, const String& command)
{
    sPendingSceneOpen.mSceneName = sceneName;
    sPendingSceneOpen.mCommand = command;
}

void RunEngineOnScenePreOpen()
{
    SceneScriptCalls& script = SceneScriptCalls::Get();
    if (!script.FunctionExists(PreOpenFunction()))
        return;
    script.CallFunctionWithText(PreOpenFunction(), sPendingSceneOpen.mSceneName);
    PropertySet::UpdateAllPendingCallbacks();
}

void QueueSceneAdd(const String& sceneName, const String& command)
{
    for (const Scene::AddSceneInfo& queued : sPendingSceneAdds)
        if (queued.mSceneName == sceneName)
            return;
    sPendingSceneAdds.Add(Scene::AddSceneInfo{sceneName, command}, kAddQueueStep);
}

void QueueSceneRemoval(const String& sceneName)
{
    sPendingSceneRemovals.Add(sceneName);
}

void ClearPendingSceneRequests()
{
    sPendingSceneOpen = PendingSceneOpen();
    sPendingSceneAdds.Clear();
    sPendingSceneAdds.SetCapacity(0);
    sPendingSceneRemovals.Clear();
    sPendingSceneRemovals.SetCapacity(0);
}

void Scene::ProcessPendingOpens()
{
    ProcessAllAgentDeletions();
    SceneScriptCalls& script = SceneScriptCalls::Get();
    const bool opening = !sPendingSceneOpen.mSceneName.empty();
    if (opening || !sPendingSceneRemovals.IsEmpty())
        script.CollectGarbage();
    // Without a Lua state opens and adds wait for a later frame.
    if (script.HasState()) {
        if (opening)
            OpenPendingScene();
        AddPendingScenes();
    }
    RemovePendingScenes();
}
