/*
 * Keeps the list of active scenes in ascending render priority and answers lookups from it.
 * Initialize and SetRenderPriority place a scene, Shutdown takes it out, and RemoveAll first
 * resets the dialog, trigger and movement state that runs across scenes, then shuts the scenes
 * down one by one.
 */
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "shell/seams/ActingSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/DlgSeam.h"
#include "shell/seams/NavigationSeam.h"

Scene::SceneList Scene::sSceneList;

void Scene::SetRenderPriority(int32_t priority)
{
    mRenderPriority = priority;
    if (!mbActive)
        return;
    sSceneList.Remove(this);
    LinkByPriority();
}

void Scene::LinkByPriority()
{
    Scene* position = sSceneList.GetHead();
    // Passing equal priorities puts the scene after its equals: with 0, 10 and 20 listed, a new 10
    // stops at 20.
    while (position && position->mRenderPriority <= mRenderPriority)
        position = SceneList::Next(position);
    sSceneList.Insert(position, this);
}

Ptr<Scene> Scene::FindByName(const String& name)
{
    for (Scene* scene = sSceneList.GetHead(); scene; scene = SceneList::Next(scene))
        if (scene->mName.IsEqualNoCase(name))
            return Ptr<Scene>(scene);
    return Ptr<Scene>();
}

bool Scene::IsActive(const String& name)
{
    return FindByName(name).get() != nullptr;
}

Ptr<Scene> Scene::GetBottomScene()
{
    // The list ascends by priority, so the first scene not hidden is the bottom one.
    for (Scene* scene = sSceneList.GetHead(); scene; scene = SceneList::Next(scene))
        if (!scene->mbHidden)
            return Ptr<Scene>(scene);
    return Ptr<Scene>();
}

String Scene::GetBottomSceneName()
{
    const Ptr<Scene> bottom = GetBottomScene();
    return bottom ? bottom->mName : String();
}

void Scene::RemoveAll()
{
    ActingSeam::Get().ClearActingRuntimeState();
    DialogSeam& dialogs = DialogSeam::Get();
    if (DlgSeam& dlgs = DlgSeam::Get(); dlgs.DlgIsSystem20Enabled()) {
        dlgs.DlgManagerStopAllAndClearRemap();
    } else {
        dialogs.DialogUIClearPending();
        dialogs.DialogManagerReset();
    }
    Trigger::ClearAllInsideLists();
    NavigationSeam::Get().PhysicsStopAllMovingAgents(false);

    // A scene whose shutdown is under way (this call came from inside it)
    // unlinks itself when it finishes.
    for (;;) {
        // The search restarts at the head each round, because a shutdown can run callbacks that
        // change the list.
        Scene* scene = sSceneList.GetHead();
        while (scene && scene->mbInShutdown)
            scene = SceneList::Next(scene);
        if (!scene)
            break;
        scene->Shutdown();
    }
}
