/*
 * Reads an agent's place in the world and takes its nodes out of the hierarchy. Positions come
 * from the root node, or from a default transform when there is none; bone lookups ask the
 * skeleton first.
 */
#include "scene/agents/Agent.h"
#include "shell/seams/AnimationSeam.h"

Vector3 Agent::GetWorldPosition()
{
    return GetWorldTransform().mTrans;
}

Quaternion Agent::GetWorldRotation()
{
    return GetWorldTransform().mRot;
}

Transform Agent::GetWorldTransform()
{
    return mpNode ? mpNode->GetWorldTransform() : Transform();
}

Node* Agent::FindNode(Symbol name)
{
    AnimationSeam::Bone bone;
    if (AnimationSeam::Get().SkeletonInstanceFindNodeData(*this, name, bone) && bone.mpNode)
        return bone.mpNode;
    return mpNode ? mpNode->FindChild(name) : nullptr;
}

void Agent::DetachFromHierarchy()
{
    Node* root = mpNode.get();
    if (!root)
        return;
    // Both branches take the first child away from the root, which is what ends this loop.
    while (Node* child = root->GetFirstChild()) {
        Node* parent = root->GetParent();
        if (parent && child->GetAgent() != this)
            child->AttachToParent(parent, true);
        else
            child->DetachFromParent(true);
    }
    if (root->GetParent())
        root->DetachFromParent(true);
}

Transform Agent::GetRootTransform()
{
    AnimationSeam::Bone bone;
    if (!AnimationSeam::Get().SkeletonInstanceFindNodeData(*this, Symbol("root"), bone) || !bone.mpNode)
        return GetWorldTransform();
    // Solves result * skeleton transform = bone's world transform. Without rotation, a bone at
    // (5,1,0) whose skeleton transform is (0,1,0) gives (5,0,0).
    const Transform& world = bone.mpNode->GetWorldTransform();
    const Quaternion inverse = bone.mSkeletonTransform.mRot.Conjugate();
    return Transform(world.mRot * inverse,
                     world.mTrans + world.mRot.Rotate(inverse.Rotate(-bone.mSkeletonTransform.mTrans)));
}
