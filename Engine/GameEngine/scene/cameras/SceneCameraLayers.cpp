/*
 * Keeps the stacks of weakly held cameras behind a scene's camera layers, front entry on top, and
 * calls the scene's OnCameraChanged after edits that may alter the view. Dead cameras are dropped
 * lazily, when they reach the front and the top is asked for. Scene makes layers from a block
 * pool, finds them for removal by name and owner id, and passes its own push, pop and activate
 * calls to the layer GetCameraLayer returns, doing nothing when there is none.
 */
#include <algorithm>

#include "resource/ObjCacheMgr.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"

namespace {

// Entries of one camera share its weak-pointer slot; a camera that never had
// a weak pointer has no entry. Null removes the entries of dead cameras.
bool RemoveEntries(List<WeakPointer<Camera>>& stack, Camera* camera)
{
    const WeakPointerSlot* slot = camera ? camera->GetWeakPointerSlot() : nullptr;
    bool removed = false;
    for (auto it = stack.begin(); it != stack.end();) {
        const bool match = camera ? (slot && it->GetSlot() == slot) : !it->get();
        if (match) {
            // erase hands back the next entry, so only the other branch steps forward. The walk
            // goes on after a match because a camera may stand in the stack more than once.
            it = stack.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

} // namespace

// This query also edits the stack: dead entries at the front are erased until a living camera
// shows. A dead entry further down stays until it surfaces.
Camera* Scene::CameraLayer::GetTopCamera()
{
    while (!mCameraStack.empty()) {
        if (Camera* camera = mCameraStack.front().get())
            return camera;
        mCameraStack.erase(mCameraStack.begin());
    }
    return nullptr;
}

void Scene::CameraLayer::PushCamera(Camera* camera)
{
    // Only the top is checked for a repeat: pushing A onto [A, B] changes nothing, pushing A onto
    // [B, A] gives [A, B, A].
    if (!camera || camera == GetTopCamera())
        return;
    mCameraStack.PushFront(WeakPointer<Camera>(camera));
    if (mpScene)
        mpScene->OnCameraChanged();
}

void Scene::CameraLayer::RemoveCamera(Camera* camera)
{
    if (!camera)
        return;
    // Read before the entries go, so the test below uses the camera that was active while this one
    // still stood in the stack.
    Camera* active = mpScene ? mpScene->GetActiveCamera() : nullptr;
    if (!RemoveEntries(mCameraStack, camera))
        return;
    if (camera == active && mpScene)
        mpScene->OnCameraChanged();
}

void Scene::CameraLayer::RemoveAllEntriesOf(Camera* camera)
{
    // Unlike RemoveCamera, this tells the scene even when no entry matched, and null is accepted
    // to sweep out dead cameras.
    RemoveEntries(mCameraStack, camera);
    if (mpScene)
        mpScene->OnCameraChanged();
}

void Scene::CameraLayer::SetCamera(Camera* camera)
{
    // The size test matters: with [A, B], asking for A still drops B and tells the scene.
    if (mCameraStack.size() == 1 && GetTopCamera() == camera)
        return;
    mCameraStack.Clear();
    // PushCamera tells the scene itself, so only the null case has to do it here.
    if (camera)
        PushCamera(camera);
    else if (mpScene)
        mpScene->OnCameraChanged();
}

void Scene::CameraLayer::SetCameraByAgentName(const String& name)
{
    if (!mpScene)
        return;
    AgentInfo* record = mpScene->FindAgentInfo(Symbol(name));
    if (!record) {
        SetCamera(nullptr);
        return;
    }
    // The agent's camera comes with the agent: until then the layer keeps
    // what it shows.
    if (Agent* agent = record->mpAgent.get())
        SetCamera(Camera::GetAgentCamera(*agent));
}

void Scene::CameraLayer::Clear()
{
    // The scene is not told. With mpScene null, later edits change the stack silently.
    mCameraStack.Clear();
    mName = String();
    mpScene = nullptr;
}

Scene::CameraLayer* Scene::AddCameraLayer(const String& name, int32_t ownerId)
{
    CameraLayer* layer = TypeBlockPool<CameraLayer>::New();
    if (!layer)
        return nullptr;
    layer->mpScene = this;
    layer->mName = name;
    layer->mOwnerId = ownerId;
    // Goes in before the head, so the newest layer comes first and RemoveCameraLayer's search
    // meets it first.
    mCameraLayers.Insert(mCameraLayers.GetHead(), layer);
    return layer;
}

void Scene::RemoveCameraLayer(const String& name, int32_t ownerId)
{
    Camera* active = GetActiveCamera();
    CameraLayer* layer = mCameraLayers.GetHead();
    while (layer && !(layer->mOwnerId == ownerId && layer->mName == name))
        layer = LinkedList<CameraLayer, 0>::Next(layer);
    if (!layer)
        return;
    // Must be worked out before the layer is deleted. A null active camera does not count as a
    // match, even if the layer's stack is empty.
    const bool wasActive = active && active == layer->GetTopCamera();
    mCameraLayers.Remove(layer);
    TypeBlockPool<CameraLayer>::Delete(layer);
    if (wasActive)
        OnCameraChanged();
    ObjCacheMgr::HoldFrameRender(1);
}

void Scene::DeleteCameraLayers()
{
    // A scene without layers has no active camera, even when the cached one
    // (another scene's camera) still lives.
    mActiveCamera.reset();
    while (CameraLayer* layer = mCameraLayers.GetHead()) {
        mCameraLayers.Remove(layer);
        TypeBlockPool<CameraLayer>::Delete(layer);
    }
}

void Scene::PushCamera(Camera* camera)
{
    if (CameraLayer* base = GetCameraLayer())
        base->PushCamera(camera);
}

void Scene::PopCamera(Camera* camera)
{
    if (CameraLayer* base = GetCameraLayer())
        base->RemoveCamera(camera);
}

void Scene::ActivateCamera(Camera* camera)
{
    if (CameraLayer* base = GetCameraLayer())
        base->SetCamera(camera);
}

void Scene::RemoveCameraFromBaseLayer(Camera* camera)
{
    if (CameraLayer* base = GetCameraLayer())
        base->RemoveAllEntriesOf(camera);
}
