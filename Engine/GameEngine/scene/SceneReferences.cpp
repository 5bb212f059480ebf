#include "scene/Scene.h"

// No scene can reference another yet (references come with scene files), so
// there is nothing to lock.
void Scene::LockReferencedScenes() {}

void Scene::UnlockReferencedScenes() {}
