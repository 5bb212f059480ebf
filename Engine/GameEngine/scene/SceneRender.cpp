/*
 * Keeps each scene's render objects listed in rising layer order, keeps its viewports in a second
 * list, and walks both when a frame is prepared or ended. A render object enters its scene's list
 * when constructed, changes place through JoinScene and SetRenderLayer, and leaves when destroyed,
 * so the scene is not left pointing at a dead object. Objects and viewports of a hidden agent stay
 * listed and are passed over when objects are prepared or viewports counted.
 */
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"

bool RenderObjectInterface::IsAgentHidden() const
{
    return mpAgent && mpAgent->mbHidden;
}

bool SceneViewportObject::IsAgentHidden() const
{
    return mpAgent && mpAgent->mbHidden;
}

RenderObjectInterface::RenderObjectInterface(Scene* scene) : mpScene(scene)
{
    if (mpScene)
        mpScene->AddRenderObject(this);
}

RenderObjectInterface::~RenderObjectInterface()
{
    if (mpScene)
        mpScene->RemoveRenderObject(this);
}

void RenderObjectInterface::JoinScene(Scene* scene)
{
    if (scene == mpScene)
        return;
    // The old scene is left before mpScene changes, as that pointer is the object's only way back
    // to the list it stands in. A null scene leaves the object in none.
    if (mpScene)
        mpScene->RemoveRenderObject(this);
    mpScene = scene;
    if (mpScene)
        mpScene->AddRenderObject(this);
}

void RenderObjectInterface::SetRenderLayer(int32_t layer)
{
    if (layer == mRenderLayer)
        return;
    mRenderLayer = layer;
    if (mpScene)
        mpScene->AddRenderObject(this);
}

void Scene::AddRenderObject(RenderObjectInterface* object)
{
    if (!object)
        return;
    // A layer change comes back here: the object moves.
    if (mRenderObjects.Contains(object))
        mRenderObjects.Remove(object);
    RenderObjectInterface* position = mRenderObjects.GetHead();
    // Equal layers are passed as well, so a newcomer goes behind its peers: among layers 0, 5, 5,
    // 10 a new 5 stops at the 10 and is inserted before it. A null position means the end of the
    // list.
    while (position && position->mRenderLayer <= object->mRenderLayer)
        position = RenderObjectList::Next(position);
    mRenderObjects.Insert(position, object);
}

void Scene::RemoveRenderObject(RenderObjectInterface* object)
{
    mRenderObjects.Remove(object);
}

void Scene::AddViewportObject(SceneViewportObject* viewport)
{
    if (viewport)
        mViewports.PushBack(viewport);
}

void Scene::RemoveViewportObject(SceneViewportObject* viewport)
{
    mViewports.Remove(viewport);
}

int32_t Scene::CountVisibleViewports() const
{
    // A viewport without an agent cannot be hidden, so it counts as visible.
    int32_t count = 0;
    for (SceneViewportObject* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        if (!viewport->IsAgentHidden())
            ++count;
    return count;
}

void Scene::MarkRenderObjectsDirty(uint32_t bits)
{
    if (bits & mRenderDirtyMask)
        return;
    for (RenderObjectInterface* object = mRenderObjects.GetHead(); object; object = RenderObjectList::Next(object))
        object->SetDirty(bits);
    mRenderDirtyMask |= bits;
}

void Scene::PrepareRenderObjects()
{
    for (RenderObjectInterface* object = mRenderObjects.GetHead(); object; object = RenderObjectList::Next(object))
        if (!object->IsAgentHidden())
            object->PrepareToRender();
}

void Scene::PrepareToRender()
{
    if (mbPrepared)
        return;
    PrepareRenderObjects();
    mbPrepared = true;
}

void Scene::EndFrame()
{
    mpRenderList->Clear();
    for (SceneViewportObject* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        viewport->ClearRenderList();
}
