/*
 * Makes a chain's end bone follow a node of an agent, its own or another one. OnAttach loads the
 * keys into the fields, then Rebuild gives each bone of the chain a joint value and adds the
 * chain. Compute turns the node's current world transform into the chain's target.
 */
#include "procedural/ik/InverseKinematicsAttach.h"

#include "animation/skeleton/SkeletonInstance.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"

namespace {

const Symbol kTargetNodeKey("Target Node");
const Symbol kChainLengthKey("Chain Length");
const Symbol kAttachAgentKey("Attach Agent");
const Symbol kAttachNodeKey("Attach Node");
const Symbol kDefaultName(InverseKinematicsBase::kDefault);

} // namespace

InverseKinematicsAttach::InverseKinematicsAttach(const InverseKinematicsAttach& other)
    : InverseKinematicsBase(other), mTargetNode(other.mTargetNode), mChainLength(other.mChainLength),
      mAttachAgent(other.mAttachAgent), mAttachNode(other.mAttachNode)
{
}

InverseKinematicsAttach::~InverseKinematicsAttach()
{
    Unbind();
}

void InverseKinematicsAttach::OnAttach()
{
    if (PropertySet* props = mpProps.get()) {
        props->AddKeyCallback(kTargetNodeKey, this, &InverseKinematicsAttach::SetTargetNode);
        props->AddKeyCallback(kChainLengthKey, this, &InverseKinematicsAttach::SetChainLength);
        props->AddKeyCallback(kAttachAgentKey, this, &InverseKinematicsAttach::SetAttachAgent);
        props->AddKeyCallback(kAttachNodeKey, this, &InverseKinematicsAttach::SetAttachNode);
        props->CallAllCallbacks(this);
    }
    Rebuild();
}

void InverseKinematicsAttach::Rebuild()
{
    ClearBones();
    SkeletonInstance* instance = mpSkeletonInstance;
    if (!instance)
        return;
    SklNodeData* bone = instance->FindNodeData(mTargetNode);
    IKSkeleton* ik = GetIKSkeleton();
    // Parents are found by name: a bound on the walk guards against names
    // that lead back down.
    const int most = instance->mNodes.GetSize() + instance->GetExtraNodeCount();
    // Stops at the chain length, since the target comes from world transforms and needs no bones
    // above the chain.
    for (int i = 0; bone && bone->mpNode && i < mChainLength && i < most; ++i) {
        AddJointValue(*bone);
        Node* parent = bone->mpNode->GetParent();
        bone = parent ? instance->FindAnyNodeData(parent->mName) : nullptr;
    }
    // With rotation matching off, the end bone keeps its solved rotation and only the target's
    // position pulls.
    mpChain = ik ? ik->AddChain(mTargetNode, mChainLength, false) : nullptr;
}

void InverseKinematicsAttach::Compute()
{
    SkeletonInstance* instance = mpSkeletonInstance;
    Node* root = instance ? instance->mpRootNode.get() : nullptr;
    if (!mpChain || !root)
        return;
    // The default name means the instance's own agent, and below, the agent's own node. If either
    // lookup fails, the chain keeps its previous target.
    Ptr<Agent> agent = mAttachAgent == kDefaultName ? instance->mpAgent : Agent::FindAgent(mAttachAgent);
    if (!agent)
        return;
    Node* node = mAttachNode == kDefaultName ? agent->GetNode() : agent->FindNode(mAttachNode);
    if (!node)
        return;
    const Transform rootWorld = root->GetWorldTransform();
    const Transform nodeWorld = node->GetWorldTransform();
    // The conjugate is the inverse only for a unit rotation. With the root at (2,0,0) turned 90
    // degrees about z, a node at (2,3,0) lies at (3,0,0) in root space.
    const Quaternion toRoot = rootWorld.mRot.Conjugate();
    mpChain->SetTarget(Transform(toRoot * nodeWorld.mRot, toRoot.Rotate(nodeWorld.mTrans - rootWorld.mTrans)));
}
