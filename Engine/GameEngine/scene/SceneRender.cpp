#include "scene/Scene.h"

// Render objects do not join scenes yet, so there is nothing to prepare.
void Scene::PrepareRenderObjects() {}
