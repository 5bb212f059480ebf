#include "meta/MetaLifecycle.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/SceneInstData.h"
#include "scene/Scene.h"

void SceneInstData::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    mpScene = agent ? agent->GetScene() : nullptr;
}

MetaClassDescription* SceneInstData::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<SceneInstData>::kTable;
    return description;
}

void Scene::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // A borrowed agent's values belong to the scene it is borrowed from.
    if (agent && !agent->mbReferenced)
        AgentModules::AttachModuleObject<SceneInstData>(agent, module);
}
