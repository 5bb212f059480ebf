/*
 * Finds the scene's active camera, announces changes and lists the cameras among its agents. The
 * active camera is the top one of the first layer in list order that has any, cached by weak
 * pointer until OnCameraChanged drops it. Script callbacks can delete layers or the scene itself,
 * so the code that calls them works from copies and checks what is still alive.
 */
#include <vector>

#include "scene/cameras/Camera.h"
#include "scene/modules/AgentModules.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/Scene.h"

namespace {

constexpr uint32_t kCameraChangedBit = 1;

} // namespace

Camera* Scene::GetActiveCamera()
{
    // A destroyed camera reads as null here and starts a new search. A live one is returned
    // without looking at the layers, so a layer change shows only after OnCameraChanged.
    if (Camera* cached = mActiveCamera.get())
        return cached;
    for (CameraLayer* layer = mCameraLayers.GetHead(); layer; layer = LinkedList<CameraLayer, 0>::Next(layer)) {
        if (Camera* top = layer->GetTopCamera()) {
            mActiveCamera = top;
            return top;
        }
    }
    return nullptr;
}

void Scene::OnCameraChanged()
{
    // Must come before GetActiveCamera below, which would otherwise hand the callbacks the old
    // camera's agent.
    mActiveCamera.reset();
    SceneScriptCalls& scripts = SceneScriptCalls::Get();
    if (!mCameraChangeCallbacks.IsEmpty() && scripts.HasState()) {
        Camera* camera = GetActiveCamera();
        Ptr<Agent> agent = camera ? camera->GetAgent() : Ptr<Agent>();
        if (agent) {
            // A callback may edit the list, rename or destroy the agent, or
            // shut this scene down: work from copies and stop if the scene goes.
            const DCArray<String> names = mCameraChangeCallbacks;
            const String agentName = agent->GetName();
            WeakPointer<Scene> alive(this);
            for (const String& name : names) {
                if (name.empty())
                    continue;
                scripts.CallGlobalWithText(name, agentName);
                if (!alive.get())
                    return;
            }
        }
    }
    // Reached with or without callbacks, but not once a callback has ended the scene.
    MarkRenderObjectsDirty(kCameraChangedBit);
}

void Scene::SetActiveCameraByName(const String& text)
{
    String layerName = text;
    String agentName = text;
    // The first colon splits layer from agent: "hud:cam1" means agent cam1 on layer hud, and
    // "a:b:c" means agent b:c on layer a. Without a colon the text serves as both names; ":cam1"
    // names no layer and does nothing.
    const size_t colon = text.find(':');
    if (colon != String::npos) {
        layerName = String(text.substr(0, colon));
        agentName = String(text.substr(colon + 1));
    }
    if (layerName.empty())
        return;
    CameraLayer* base = GetCameraLayer();
    // Setting a camera calls scripts, which may end chores and so delete
    // layers: take the matches first and pass over any that went meanwhile.
    std::vector<CameraLayer*> matches;
    for (CameraLayer* layer = mCameraLayers.GetHead(); layer; layer = LinkedList<CameraLayer, 0>::Next(layer)) {
        // An empty agent name, as in "hud:", is passed on to other layers but never to the base
        // layer.
        if (layer == base && agentName.empty())
            continue;
        if (layer->mName == layerName)
            matches.push_back(layer);
    }
    WeakPointer<Scene> alive(this);
    for (CameraLayer* layer : matches) {
        if (!alive.get())
            return;
        // A new layer may sit where a deleted one was.
        if (mCameraLayers.Contains(layer) && layer->mName == layerName)
            layer->SetCameraByAgentName(agentName);
    }
}

void Scene::GetCameraAgentNames(Set<String>& out)
{
    const Handle<PropertySet>& module = AgentModules::GetHandle(AgentModules::eCamera);
    for (AgentInfo* record = mAgentList.GetHead(); record; record = LinkedList<AgentInfo, 0>::Next(record)) {
        // A live agent counts only if it really has a camera. A record without an agent is judged
        // by whether its scene set inherits, at any depth, from the camera module's set.
        if (Agent* agent = record->mpAgent.get()) {
            if (Camera::GetAgentCamera(*agent))
                out.insert(agent->GetName());
        } else if (module.GetHandleObjectInfo() && record->mAgentSceneProps.IsMyParent(module, true)) {
            out.insert(record->mAgentName);
        }
    }
}

// Covers live agents only, unlike GetCameraAgentNames, since a record without an agent has no
// camera object to give.
void Scene::GetCameras(Set<Ptr<Camera>>& out) const
{
    for (AgentInfo* record = mAgentList.GetHead(); record; record = LinkedList<AgentInfo, 0>::Next(record))
        if (Agent* agent = record->mpAgent.get())
            if (Camera* camera = Camera::GetAgentCamera(*agent))
                out.insert(Ptr<Camera>(camera));
}
