/*
 * Describes the camera type to the meta system and finds the camera attached to an agent's root
 * node.
 */
#include "scene/cameras/Camera.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"

MetaClassDescription* Camera::DescribeMetaClass(MetaClassDescription* description)
{
    // The abstract table fits because Camera has pure virtual methods and cannot be constructed
    // itself.
    description->mLifecycle = &MetaLifecycleAbstract<Camera>::kTable;
    return description;
}

Camera* Camera::GetAgentCamera(Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<Camera>(Symbol(), false) : nullptr;
}
