#include "scene/Scene.h"

#include "scene/seams/RenderObjectsSeam.h"
#include "scene/seams/SceneRenderSeam.h"
#include "script/ScriptManager.h"

Scene::Scene() : mpRenderList(RenderObjectsSeam::Get().CreateRenderList())
{
    mpShadowManagerOwner = &SceneRenderSeam::Get();
    mpShadowManager = mpShadowManagerOwner->ShadowManagerCreate(this);
}

Scene::~Scene()
{
    // Scripts may hold the scene (SceneGetReferencedScene) after the cache
    // unloads it: their table must lead nowhere from now on.
    ScriptManager::ReleaseScriptObject(this);
    Shutdown();
    DeleteLightGroups();
    DeleteAllAgentInfos();
    // The renderer that made the manager deletes it, even when another is
    // installed by now.
    if (mpShadowManager)
        mpShadowManagerOwner->ShadowManagerDelete(mpShadowManager);
    mpShadowManager = nullptr;
    mpCacheInfo = nullptr;
    mhWalkBoxes.Clear();
    mAgentsToDelete.Clear();
    mAgentsToDelete.SetCapacity(0);
    mActiveCamera.reset();
    mReferencedScenes.Clear();
    mReferencedScenes.SetCapacity(0);
    // Render objects outlive a scene only by mistake; they must not keep
    // links into its lists.
    while (RenderObjectInterface* object = mRenderObjects.GetHead()) {
        mRenderObjects.Remove(object);
        if (object->mpScene == this)
            object->mpScene = nullptr;
    }
    while (SceneViewportObject* viewport = mViewports.GetHead()) {
        mViewports.Remove(viewport);
        if (viewport->mpScene == this)
            viewport->mpScene = nullptr;
    }
}
