#include <algorithm>
#include <iterator>

#include "resource/seams/RenderSeam.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"

bool RenderObjectInterface::IsAgentHidden() const
{
    return mpAgent && mpAgent->mbHidden;
}

bool RenderObject_Viewport::IsAgentHidden() const
{
    return mpAgent && mpAgent->mbHidden;
}

void Scene::AddRenderObject(RenderObjectInterface* object)
{
    if (!object)
        return;
    // A priority change comes back here: the object moves.
    if (mRenderObjects.Contains(object))
        mRenderObjects.Remove(object);
    RenderObjectInterface* position = mRenderObjects.GetHead();
    while (position && position->mRenderPriority <= object->mRenderPriority)
        position = RenderObjectList::Next(position);
    mRenderObjects.Insert(position, object);
}

void Scene::RemoveRenderObject(RenderObjectInterface* object)
{
    mRenderObjects.Remove(object);
}

void Scene::AddViewportObject(RenderObject_Viewport* viewport)
{
    if (viewport)
        mViewports.PushBack(viewport);
}

void Scene::RemoveViewportObject(RenderObject_Viewport* viewport)
{
    mViewports.Remove(viewport);
}

int32_t Scene::CountVisibleViewports() const
{
    int32_t count = 0;
    for (RenderObject_Viewport* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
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
        const RenderSubmitContext context{&mRenderList, layerMask, camera, cullingMode, false};
        for (RenderObjectInterface* object = mRenderObjects.GetHead(); object; object = RenderObjectList::Next(object))
            if (!object->IsAgentHidden())
                object->SubmitToRenderLists(context);
        mRenderList.SortLayers(layerMask);
    }
    for (RenderObject_Viewport* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        if (!viewport->IsAgentHidden())
            viewport->SubmitToRenderLists(layerMask);
    mRenderDirtyMask = 0;
}

void Scene::SubmitRenderObject(RenderObjectInterface* object, Camera* camera, int cullingMode, uint32_t& layerMask)
{
    if (mbHidden)
        return;
    Set2DShadow(*this);
    if (!camera || !object)
        return;
    object->SubmitToRenderLists(RenderSubmitContext{&mRenderList, layerMask, camera, cullingMode, false});
    mRenderList.SortLayers(layerMask);
}

void Scene::SubmitRenderObjectSet(const Set<RenderObjectInterface*>& objects, Camera* camera, int cullingMode,
                                  uint32_t& layerMask)
{
    if (mbHidden)
        return;
    Set2DShadow(*this);
    if (!camera)
        return;
    const RenderSubmitContext context{&mRenderList, layerMask, camera, cullingMode, false};
    for (RenderObjectInterface* object : objects)
        if (object && !object->IsAgentHidden())
            object->SubmitToRenderLists(context);
    mRenderList.SortLayers(layerMask);
}

void Scene::EndFrame()
{
    mRenderList.Clear();
    for (RenderObject_Viewport* viewport = mViewports.GetHead(); viewport; viewport = ViewportList::Next(viewport))
        viewport->EndFrame();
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
