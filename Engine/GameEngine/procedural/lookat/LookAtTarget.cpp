/*
 * Finds the world point to look at and expresses it relative to the node that is to turn.
 * FindCameraAgent supplies one possible target, TargetPoint a position on a target, and
 * DirectionInRestFrame the local direction to it. No state is kept between calls.
 */
#include "procedural/lookat/LookAtTarget.h"

#include "animation/skeleton/SkeletonInstance.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace look_at_target {

Agent* FindCameraAgent()
{
    const Ptr<Scene> bottom = Scene::GetBottomScene();
    Camera* camera = bottom ? bottom->GetActiveCamera() : nullptr;
    return camera ? camera->GetAgent().get() : nullptr;
}

bool TargetPoint(Agent& target, const Symbol* name, const Vector3& offset, Vector3& point)
{
    Node* node = target.GetNode();
    if (!node)
        return false;
    if (name)
        if (SkeletonInstance* skeleton = SkeletonInstance::Find(target)) {
            SklNodeData* record = skeleton->FindOrAddExtraNode(*name, false);
            if (!record)
                record = skeleton->FindNodeData(*name);
            // A record without a node leaves the agent's own node in use.
            if (record && record->mpNode)
                node = record->mpNode.get();
        }
    const Transform& world = node->GetWorldTransform();
    point = world.mTrans + world.mRot.Rotate(offset);
    return true;
}

Vector3 DirectionInRestFrame(Node& node, const Quaternion& baseRotation, const Vector3& point)
{
    const Quaternion kept = node.GetLocalTransform().mRot;
    node.SetLocalRotation(baseRotation);
    // Copied while the base rotation is in place; with the node's current turn included, each
    // result would feed into the next.
    const Transform world = node.GetWorldTransform();
    const Vector3 l = world.mRot.Conjugate().Rotate(point - world.mTrans);
    node.SetLocalRotation(kept);
    return l;
}

} // namespace look_at_target
