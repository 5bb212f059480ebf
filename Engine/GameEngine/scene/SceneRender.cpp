#include <algorithm>
#include <iterator>

#include "resource/seams/RenderSeam.h"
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

namespace {

void Set2DShadow(const Scene& scene)
{
    RenderSeam::Get().Set2DShadowIntensities(scene.m2DShadowBIntensity, scene.m2DShadowCIntensity);
}

void SetAfterEffects(const Scene& scene, Camera* camera)
{
    CameraAfterEffects own;
    const bool hasOwn = camera && camera->GetAfterEffects(own);
    SceneAfterEffects effects;
    if (hasOwn && own.mbColorEnabled) {
        effects.mColorOpacity = own.mColorOpacity;
        effects.mColorTint = own.mColorTint;
    } else {
        effects.mColorOpacity = scene.mFXColorOpacity;
        effects.mColorTint = scene.mFXColor;
    }
    if (hasOwn && own.mbLevelsEnabled) {
        std::copy(std::begin(own.mLevels), std::end(own.mLevels), effects.mLevels);
    } else {
        const float levels[7] = {scene.mFXLevelsBlack,        scene.mFXLevelsWhite,       scene.mFXLevelsIntensity,
                                 scene.mFXLevelsSaturationR,  scene.mFXLevelsSaturationG, scene.mFXLevelsSaturationB,
                                 scene.mFXLevelsSaturationRGB};
        std::copy(std::begin(levels), std::end(levels), effects.mLevels);
    }
    if (hasOwn && own.mbRadialBlurEnabled)
        effects.mRadialBlur = own.mRadialBlur;
    if (hasOwn && own.mbFXEnabled)
        effects.mCameraEffectValue = own.mFXExtraValue;
    effects.mbCartoonEnabled = scene.mbFXCartoonEnabled;
    RenderSeam::Get().SetAfterEffects(effects);
}

} // namespace

void Scene::BuildRenderLists(Camera* camera, int cullingMode, uint32_t& layerMask)
{
    if (mbHidden)
        return;
    Set2DShadow(*this);
    if (mbAfterEffectEnabled)
        SetAfterEffects(*this, camera);
    if (camera) {
        for (RenderObjectInterface* object = mRenderObjects.GetHead(); object; object = RenderObjectList::Next(object))
            if (!object->IsAgentHidden())
                mpRenderList->Submit(*object, camera, cullingMode, layerMask, false);
        mpRenderList->SortLayers(layerMask);
    }
    for (SceneViewportObject* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        if (!viewport->IsAgentHidden())
            viewport->BuildRenderList(layerMask);
    mRenderDirtyMask = 0;
}

void Scene::SubmitRenderObject(RenderObjectInterface* object, Camera* camera, int cullingMode, uint32_t& layerMask)
{
    if (mbHidden)
        return;
    Set2DShadow(*this);
    if (!camera || !object)
        return;
    mpRenderList->Submit(*object, camera, cullingMode, layerMask, false);
    mpRenderList->SortLayers(layerMask);
}

void Scene::SubmitRenderObjectSet(const Set<RenderObjectInterface*>& objects, Camera* camera, int cullingMode,
                                  uint32_t& layerMask)
{
    if (mbHidden)
        return;
    Set2DShadow(*this);
    if (!camera)
        return;
    for (RenderObjectInterface* object : objects)
        if (object && !object->IsAgentHidden())
            mpRenderList->Submit(*object, camera, cullingMode, layerMask, false);
    mpRenderList->SortLayers(layerMask);
}

void Scene::EndFrame()
{
    mpRenderList->Clear();
    for (SceneViewportObject* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        viewport->ClearRenderList();
}

bool Scene::UpdateShadows()
{
    return mpShadowManager && RenderSeam::Get().ShadowManagerUpdate(mpShadowManager);
}

void Scene::FinishShadowFrame()
{
    if (mpShadowManager)
        RenderSeam::Get().ShadowManagerEndFrame(mpShadowManager);
}
