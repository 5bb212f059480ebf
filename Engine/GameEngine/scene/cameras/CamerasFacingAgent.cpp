/*
 * Collects the cameras that see an agent from the front, nearest first. A camera must have the
 * agent's mesh box in view and look against the way the agent faces. With a head bone the head
 * gives that direction and its box must be in view too; otherwise the root node decides. HeadBox
 * measures in the agent's own frame because the visibility test places the box by the agent's
 * transform.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "scene/cameras/Camera.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "scene/seams/RenderObjectsSeam.h"
#include "shell/seams/AnimationSeam.h"

namespace {

constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};
constexpr Vector3 kUnitScale{1.0f, 1.0f, 1.0f};
constexpr float kHeadBoxMargin = 0.05f;

void ExtendBySubtree(BoundingBox& box, bool& empty, Node* node, const Transform& rootWorld)
{
    // Undoes the root's translation and rotation: with an unrotated root at (10, 0, 0), a node at
    // (10, 2, 0) becomes (0, 2, 0).
    const Vector3 p = rootWorld.mRot.Conjugate().Rotate(node->GetWorldTransform().mTrans - rootWorld.mTrans);
    // The first point replaces the box, so whatever it held at the start does not stretch the
    // result.
    if (empty)
        box.SetToPoint(p);
    else
        box.Extend(p);
    empty = false;
    for (Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        ExtendBySubtree(box, empty, child, rootWorld);
}

// The head with its siblings and everything below them, in the agent's
// unrotated frame around its root node, with a small margin.
BoundingBox HeadBox(Node* head, Node* root)
{
    const Transform rootWorld = root->GetWorldTransform();
    BoundingBox box;
    bool empty = true;
    if (Node* parent = head->GetParent()) {
        for (Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            ExtendBySubtree(box, empty, child, rootWorld);
    } else {
        ExtendBySubtree(box, empty, head, rootWorld);
    }
    const Vector3 margin{kHeadBoxMargin, kHeadBoxMargin, kHeadBoxMargin};
    box.mMin -= margin;
    box.mMax += margin;
    return box;
}

float DistanceTo(Camera* camera, const Vector3& target)
{
    Ptr<Agent> agent = camera ? camera->GetAgent() : Ptr<Agent>();
    // A camera without an agent has no position and sorts behind those that have one.
    if (!agent)
        return std::numeric_limits<float>::max();
    return (agent->GetWorldPosition() - target).Length();
}

} // namespace

void Scene::GetCamerasFacingAgent(Agent& agent, DCArray<Ptr<Camera>>& out)
{
    Set<Ptr<Camera>> cameras;
    GetCameras(cameras);
    BoundingBox meshBox;
    Node* root = agent.GetNode();
    // Leaving here keeps the caller's array as it was, not even sorted.
    if (!root || !RenderObjectsSeam::Get().RenderObject_MeshGetMeshBoundingBox(agent, meshBox))
        return;
    const Transform agentWorld = agent.GetWorldTransform();
    AnimationSeam::Bone head;
    const bool hasHead = AnimationSeam::Get().SkeletonInstanceFindNodeData(agent, Symbol("head"), head) && head.mpNode;

    for (const Ptr<Camera>& camera : cameras) {
        if (!camera->IsBoundingBoxVisible(meshBox, agentWorld, kUnitScale))
            continue;
        // A camera whose agent has gone has no direction to judge by.
        Ptr<Agent> cameraAgent = camera->GetAgent();
        if (!cameraAgent || !cameraAgent->GetNode())
            continue;
        const Vector3 view = cameraAgent->GetNode()->GetWorldTransform().mRot.Rotate(kForward);
        if (hasHead) {
            const Vector3 face = head.mpNode->GetWorldTransform().mRot.Rotate(kForward);
            // The two directions must not point the same way. A view of (0, 0, -1) on a face of
            // (0, 0, 1) gives -1 and passes; a view of (0, 0, 1) gives 1 and is dropped; exactly
            // side-on gives 0 and passes.
            if (view.Dot(face) > 0.0f)
                continue;
            if (camera->IsBoundingBoxVisible(HeadBox(head.mpNode, root), agentWorld, kUnitScale))
                out.Add(camera);
        } else {
            const Vector3 face = root->GetWorldTransform().mRot.Rotate(kForward);
            if (view.Dot(face) <= 0.0f)
                out.Add(camera);
        }
    }

    const Vector3 target = agent.GetWorldPosition();
    std::vector<std::pair<float, Ptr<Camera>>> sorted;
    for (const Ptr<Camera>& camera : out)
        sorted.emplace_back(DistanceTo(camera.get(), target), camera);
    // Sorts the whole array, including cameras the caller had already put in it; those at equal
    // distance keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < out.GetSize(); ++i)
        out[i] = sorted[size_t(i)].second;
}
