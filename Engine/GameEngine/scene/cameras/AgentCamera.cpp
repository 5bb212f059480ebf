#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"

// The scene's cached active camera; the camera layers fill it.
Camera* Agent::GetCamera() const
{
    Scene* scene = GetScene();
    return scene ? scene->mActiveCamera.get() : nullptr;
}
