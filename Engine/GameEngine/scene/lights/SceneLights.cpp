/*
 * Keeps a scene's lights and its named light groups in two linked lists. Groups are found by a
 * walk over the list and can be made on demand; the scene creates and deletes them, while lights
 * are only linked and unlinked here.
 */
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightInstance.h"
#include "scene/Scene.h"

LightGroup* Scene::GetLightGroup(Symbol name, bool create)
{
    for (LightGroup* group = mLightGroups.GetHead(); group; group = LinkedList<LightGroup, 0>::Next(group))
        if (group->mName == name)
            return group;
    return create ? CreateLightGroup(name) : nullptr;
}

LightGroup* Scene::CreateLightGroup(Symbol name)
{
    LightGroup* group = LightGroup::Create(name);
    if (group)
        mLightGroups.PushBack(group);
    return group;
}

void Scene::RemoveLightGroup(Symbol name)
{
    if (LightGroup* group = GetLightGroup(name, false)) {
        // Unlinked first, since the list would otherwise still reach a deleted group.
        mLightGroups.Remove(group);
        LightGroup::Delete(group);
    }
}

void Scene::DeleteLightGroups()
{
    // The head is read afresh on each pass because the previous one is gone.
    while (LightGroup* group = mLightGroups.GetHead()) {
        mLightGroups.Remove(group);
        LightGroup::Delete(group);
    }
}

void Scene::AddLightInstance(LightInstance* light)
{
    if (light)
        mLightInstances.PushBack(light);
}

void Scene::RemoveLightInstance(LightInstance* light)
{
    if (!light)
        return;
    mLightInstances.Remove(light);
    for (const Symbol& name : light->mGroups)
        if (LightGroup* group = GetLightGroup(name, true))
            group->RemoveLight(light);
}
