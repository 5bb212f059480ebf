/*
 * Fills in the lifecycle table alone when the type's class description is built.
 */
#include "scene/requests/AddSceneInfoDescription.h"

#include "meta/MetaLifecycle.h"

void MetaClassDescriber<Scene::AddSceneInfo>::Describe(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Scene::AddSceneInfo>::kTable;
}
