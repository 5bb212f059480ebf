/*
 * An agent's camera here is its scene's active one, null without a scene.
 */
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"

Camera* Agent::GetCamera() const
{
    Scene* scene = GetScene();
    return scene ? scene->GetActiveCamera() : nullptr;
}
