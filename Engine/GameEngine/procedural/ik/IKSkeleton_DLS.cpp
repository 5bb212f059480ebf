/*
 * Mirrors the nodes that the chains need into a DLSSolver kit, solves all chains together and
 * keeps the results as local transforms that are looked up by bone name. Adding or removing a
 * chain only marks the kit dirty; the next Solve rebuilds it through Setup and AddBone. Each Solve
 * then copies node transforms and goals in, composes world transforms, runs the kit and finishes
 * the end bones. The kit and mLinks grow in step, so one index serves both.
 */
#include "procedural/ik/IKSkeleton_DLS.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animation/skeleton/SkeletonInstance.h"
#include "scene/nodes/Node.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

// A stored range that is no range (not a number, or upside down) is read as
// open or put the right way up.
void ReadRange(const TRange<float>& range, float& low, float& high)
{
    // Returning early leaves the caller's bounds as they were; a stored range of 1 to -1 comes out
    // as -1 to 1.
    if (!std::isfinite(range.min) || !std::isfinite(range.max))
        return;
    low = std::min(range.min, range.max);
    high = std::max(range.min, range.max);
}

} // namespace

// Filled by position, so a field inserted or moved in DLSSolverSettings shifts these values
// without an error wherever the types still convert.
const DLSSolverSettings IKSkeleton_DLS::kSettings{1, false, 10, 0.001f, 0.00001f, 0.00001f, 0.0001f, 0.5f, 0.0f};

IKChain_DLS::IKChain_DLS(IKSkeleton_DLS* owner, const Symbol& endBone, int length, bool useOrientation)
    : mEndBone(endBone), mLength(length), mbUseOrientation(useOrientation), mpOwner(owner)
{
}

IKChain_DLS::~IKChain_DLS()
{
    if (mpOwner)
        mpOwner->Unlink(this);
}

IKSkeleton_DLS::~IKSkeleton_DLS()
{
    // Chains belong to their modules, which may outlive the skeleton.
    for (IKChain_DLS* chain = mpFirstChain; chain;) {
        // Read the link before it is cleared below, or the walk would stop at the first chain.
        IKChain_DLS* next = chain->mpNext;
        chain->mpOwner = nullptr;
        chain->mpPrev = chain->mpNext = nullptr;
        chain = next;
    }
}

IKChain* IKSkeleton_DLS::AddChain(const Symbol& endBone, int length, bool useOrientation)
{
    // The caller owns the chain and deletes it; the list here holds only plain pointers.
    auto* chain = new IKChain_DLS(this, endBone, length, useOrientation);
    chain->mpPrev = mpLastChain;
    (mpLastChain ? mpLastChain->mpNext : mpFirstChain) = chain;
    mpLastChain = chain;
    ++mChainCount;
    mbDirty = true;
    return chain;
}

void IKSkeleton_DLS::Unlink(IKChain_DLS* chain)
{
    (chain->mpPrev ? chain->mpPrev->mpNext : mpFirstChain) = chain->mpNext;
    (chain->mpNext ? chain->mpNext->mpPrev : mpLastChain) = chain->mpPrev;
    chain->mpPrev = chain->mpNext = nullptr;
    chain->mpOwner = nullptr;
    --mChainCount;
    // Until the next Solve the old kit stays, so GetBoneResult still answers for the removed
    // chain's bones.
    mbDirty = true;
}

int IKSkeleton_DLS::FindBone(const Symbol& name) const
{
    for (size_t i = 0; i < mLinks.size(); ++i)
        if (mLinks[i].mName == name)
            return int(i);
    return -1;
}

// Climbs from the node to the first bone already in the kit, or to the root or agent node, which
// both count as bone 0. With a hand and forearm missing under known bone 3, the forearm becomes
// bone 4 and the hand bone 5, which is returned.
int IKSkeleton_DLS::AddBone(Node* node)
{
    Node* top = mpInstance->mpRootNode.get();
    Node* agentNode = mpInstance->mpAgent ? mpInstance->mpAgent->GetNode() : nullptr;
    // The nodes not in the kit yet, from `node` up; then their parent.
    std::vector<Node*> missing;
    int parent = 0;
    for (Node* n = node; n && n != top && n != agentNode; n = n->GetParent()) {
        if (const int known = FindBone(n->mName); known >= 0) {
            parent = known;
            break;
        }
        missing.push_back(n);
    }
    Skeleton* skeleton = mpInstance->mhSkeleton.GetObject();
    // Collected from the bottom up, added from the top down: the kit needs each parent's index
    // before its child.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Node* n = *it;
        const int index = mKit.AddBone(parent);
        DLSSolver::Bone& bone = mKit.GetBone(index);
        // A node without a skeleton entry still becomes a bone, with default joint and bind
        // values, so that its offset counts in the world transforms below it.
        const int entry = skeleton ? skeleton->FindEntry(n->mName) : -1;
        if (entry >= 0) {
            const Skeleton::Entry& e = skeleton->mEntries[entry];
            const BoneContraints& c = e.mConstraints;
            if (c.mBoneType == BoneContraints::eBoneType_Hinge)
                bone.SetHinge(c.mHingeAxis);
            else if (c.mBoneType == BoneContraints::eBoneType_Ball)
                bone.mKind = DLSSolver::eJointBall;
            for (int axis = 0; axis < 3; ++axis)
                ReadRange(c.mAxisRange[axis], bone.mMin[axis], bone.mMax[axis]);
            bone.mBind = Transform(e.mLocalQuat, e.mLocalPos);
        }
        bone.mLocal = n->GetLocalTransform();
        mLinks.push_back(BoneLink{n->mName, Ptr<Node>(n), mpInstance->FindAnyNodeData(n->mName)});
        parent = index;
    }
    return parent;
}

void IKSkeleton_DLS::Setup()
{
    mKit.Clear();
    mLinks.clear();
    Node* root = mpInstance ? mpInstance->mpRootNode.get() : nullptr;
    // Bone 0 is added even without an instance, and its link has no node, so the copy loops pass
    // over it.
    mKit.AddBone(-1);
    mLinks.push_back(BoneLink{root ? root->mName : Symbol(), Ptr<Node>(), nullptr});
    mbDirty = false;
    if (!mpInstance)
        return;
    for (IKChain_DLS* chain = mpFirstChain; chain; chain = chain->mpNext) {
        chain->mKitChain = -1;
        SklNodeData* end = mpInstance->FindNodeData(chain->mEndBone);
        // For now mKitChain holds the end bone's kit index; the second loop replaces it with the
        // chain's index.
        if (end && end->mpNode)
            chain->mKitChain = AddBone(end->mpNode.get());
    }
    for (IKChain_DLS* chain = mpFirstChain; chain; chain = chain->mpNext) {
        const int end = chain->mKitChain;
        if (end < 0)
            continue;
        int first = end;
        // The length counts bones, end bone included: length 3 climbs two parents. A length beyond
        // the root stops at bone 0, and 1 or less leaves the end bone alone.
        for (int i = 1; i < chain->mLength && first != 0; ++i)
            first = mKit.GetBone(first).mParent;
        chain->mKitChain = mKit.AddChain(first, end);
    }
}

void IKSkeleton_DLS::Solve(SkeletonInstance* instance)
{
    if (instance && instance != mpInstance) {
        mpInstance = instance;
        mbDirty = true;
    }
    if (mbDirty)
        Setup();
    if (!mpInstance)
        return;
    if (Node* root = mpInstance->mpRootNode.get())
        root->GetWorldTransform();

    for (size_t i = 1; i < mLinks.size(); ++i) {
        const BoneLink& link = mLinks[i];
        // A bone without instance data keeps the local transform it got when the kit was built,
        // unless a chain reset copies it again.
        if (!link.mpData || !link.mpNode)
            continue;
        DLSSolver::Bone& bone = mKit.GetBone(int(i));
        const Transform& local = link.mpNode->GetLocalTransform();
        bone.mLocal.mTrans = local.mTrans;
        // Translation follows the node in every solve, but a bone flagged eNodeIK keeps its last
        // solved rotation as the starting point.
        if (!kWarmStart || !(link.mpData->mNodeFlags & SklNodeData::eNodeIK))
            bone.mLocal.mRot = local.mRot;
    }
    for (IKChain_DLS* chain = mpFirstChain; chain; chain = chain->mpNext) {
        // The request is used up even when the chain has no kit chain.
        const bool reset = std::exchange(chain->mbReset, false);
        if (chain->mKitChain < 0)
            continue;
        DLSSolver::Chain& kitChain = mKit.GetChain(chain->mKitChain);
        kitChain.mGoal = chain->mTarget.mTrans;
        if (!reset)
            continue;
        // A reset drops the warm start along the whole path by taking the nodes' own transforms.
        for (int bone : kitChain.mPath)
            if (const Node* node = mLinks[bone].mpNode.get())
                mKit.GetBone(bone).mLocal = node->GetLocalTransform();
    }

    // Has to follow all the writes to mLocal above, so that the solver starts from matching world
    // transforms.
    mKit.UpdateWorld();
    mLastIterations = mKit.Solve(kSettings);

    for (IKChain_DLS* chain = mpFirstChain; chain; chain = chain->mpNext) {
        if (chain->mKitChain < 0)
            continue;
        DLSSolver::Bone& end = mKit.GetBone(mKit.GetChain(chain->mKitChain).mEnd);
        // Taken before the rotation match, which turns the end bone about its own origin and so
        // leaves its position alone.
        const Vector3 miss = chain->mTarget.mTrans - end.mWorld.mTrans;
        const Quaternion& target = chain->mTarget.mRot;
        if (chain->mbUseOrientation && std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) &&
            std::isfinite(target.w)) {
            // Cancels the bone's own turn and leaves the target as seen from the parent. About one
            // axis, with parent 90, local 20 and target 100 degrees: 20 + (100 - 110) = 10, and 90
            // + 10 = 100.
            end.mLocal.mRot = end.mLocal.mRot * (end.mWorld.mRot.Conjugate() * target);
            end.mLocal.mRot.Normalize();
        }
        // Added as it is, a difference of world positions.
        if (miss.LengthSquared() < kSnapDistanceSquared)
            end.mLocal.mTrans += miss;
    }
}

// On an unknown name `out` is left untouched.
bool IKSkeleton_DLS::GetBoneResult(const Symbol& name, Transform& out) const
{
    const int index = FindBone(name);
    if (index < 0)
        return false;
    out = mKit.GetBone(index).mLocal;
    return true;
}
