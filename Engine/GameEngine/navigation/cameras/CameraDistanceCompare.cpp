/*
 * Ranks two cameras by how far their agents stand from a reference agent, reading the node
 * positions anew at each comparison, so nodes must not move while a sort is running.
 */
#include "navigation/cameras/CameraDistanceCompare.h"

#include <limits>

#include "scene/agents/Agent.h"

namespace {

float DistanceFrom(const Vector3& reference, const Ptr<Camera>& camera)
{
    Ptr<Agent> agent = camera ? camera->GetAgent() : Ptr<Agent>();
    // Infinity is greater than any finite distance, and two such cameras compare equal.
    if (!agent || !agent->GetNode())
        return std::numeric_limits<float>::infinity();
    return (agent->GetWorldPosition() - reference).Length();
}

} // namespace

bool CameraDistanceCompare::operator()(const Ptr<Camera>& a, const Ptr<Camera>& b) const
{
    // Without a reference node, distances are taken from the world origin.
    const Vector3 reference =
        mpReference && mpReference->GetNode() ? mpReference->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
    return DistanceFrom(reference, b) > DistanceFrom(reference, a);
}
