/*
 * Requests the description of each container, bone, instance and agent set type in turn. The
 * returned descriptions are dropped, so the calls matter only for what GetMetaClassDescription
 * does when asked.
 */
#include "typedesc/instances/InstanceDescriptions.h"

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "scene/cameras/Camera.h"
#include "scene/lights/LightInstance.h"
#include "typedesc/skeleton/SkeletonInstance.h"

void RegisterInstanceTypes()
{
    GetMetaClassDescription<DCArray<Vector3>>();
    GetMetaClassDescription<Set<Ptr<Camera>>>();
    GetMetaClassDescription<SklNodeData>();
    GetMetaClassDescription<DCArray<SklNodeData>>();
    GetMetaClassDescription<SkeletonInstance>();
    // A size only: no members, no lifecycle, no operations.
    GetMetaClassDescription<LightInstance*>();
    GetMetaClassDescription<Agent::AgentSet>();
}
