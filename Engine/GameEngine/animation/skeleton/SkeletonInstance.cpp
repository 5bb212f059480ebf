// Building a skeleton instance, finding it and its nodes, its lifetime.

#include "animation/skeleton/SkeletonInstance.h"

#include <iterator>

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/skeleton/SkeletonIK.h"
#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/modules/AgentModules.h"

// Leaves mLocal out: the copy refers to the same scene node and keeps the rest pose, translation
// mapping and flags, but starts with a default local transform.
SklNodeData::SklNodeData(const SklNodeData& other)
    : mpNode(other.mpNode), mRest(other.mRest), mTranslationScale(other.mTranslationScale),
      mTranslationRot(other.mTranslationRot), mNodeFlags(other.mNodeFlags)
{
}

SklNodeData& SklNodeData::operator=(const SklNodeData& other)
{
    mpNode = other.mpNode;
    // Matches the copy constructor: the target neither takes the source's local transform nor
    // keeps its own.
    mLocal = Transform();
    mRest = other.mRest;
    mTranslationScale = other.mTranslationScale;
    mTranslationRot = other.mTranslationRot;
    mNodeFlags = other.mNodeFlags;
    return *this;
}

MetaClassDescription* SklNodeData::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the class description refers to it after this call returns.
    static MetaMemberDescription sNode;
    d->mLifecycle = &MetaLifecycle<SklNodeData>::kTable;
    d->AddMember(&sNode, "mNode", MetaMemberOffset(&SklNodeData::mpNode), 0, &GetMetaClassDescription<Ptr<PtrBase>>);
    return d;
}

// Frees the mixer but does not repair the neighbours' links, so the node must be unlinked first or
// the whole list be on its way out.
SklExtraNode::~SklExtraNode()
{
    delete mpValueMixer;
}

// Shares the agent, the root and the bones' scene nodes with the original. The pose mixer, extra
// nodes and IK skeleton are left out, because the destructor deletes them and two instances
// sharing them would do so twice.
SkeletonInstance::SkeletonInstance(const SkeletonInstance& other)
    : WeakPointerID(other), SkinningSkeleton(other), mpAgent(other.mpAgent), mpRootNode(other.mpRootNode),
      mhSkeleton(other.mhSkeleton), mNodes(other.mNodes), mLastUpdateFrame(other.mLastUpdateFrame)
{
}

SkeletonInstance::~SkeletonInstance()
{
    ClearExtraNodes();
    delete mpPoseMixer;
    mpPoseMixer = nullptr;
    // The properties can outlive this instance, so callbacks registered for it must go before it
    // does.
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    // Comes before the IK skeleton is deleted: a module's chain takes itself out of that skeleton
    // when it is deleted, so the skeleton must still exist.
    DetachIKModules();
    delete mpIKSkeleton;
    mpIKSkeleton = nullptr;
}

MetaClassDescription* SkeletonInstance::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mpAgent", MetaMemberOffset(&SkeletonInstance::mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mhSkeleton", MetaMemberOffset(&SkeletonInstance::mhSkeleton), 0,
         &GetMetaClassDescription<HandleLock<Skeleton>>},
        {"mNodes", MetaMemberOffset(&SkeletonInstance::mNodes), 0, &GetMetaClassDescription<DCArray<SklNodeData>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<SkeletonInstance>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

// Does nothing unless the agent has a node, has the module and names a skeleton that loads. The
// result of BuildNodes can be dropped because the agent's node then holds the instance as object
// data.
void SkeletonInstance::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    if (!agent || !agent->GetNode() || !AgentModules::HasModule(agent, module))
        return;
    PropertySet* props = agent->GetAgentProps().GetObject();
    Handle<Skeleton> handle;
    if (!props || !props->GetKeyValue(Symbol("Skeleton File"), handle, 1))
        return;
    // A skeleton that does not load has said so already.
    Skeleton* skeleton = handle.GetObject();
    if (!skeleton)
        return;
    skeleton->ComputeHomogeneousInfo();
    BuildNodes(*skeleton, agent, Ptr<Node>(agent->GetNode()), handle);
}

// Creates one scene node per skeleton entry at the same index, under a new root node, and fills in
// the bone data. With both an agent and a parent the parent node takes the instance as object
// data; otherwise the caller has to free it through Deleter.
SkeletonInstance* SkeletonInstance::BuildNodes(Skeleton& skeleton, const Ptr<Agent>& agent, const Ptr<Node>& parent,
                                               const Handle<Skeleton>& handle)
{
    // From the tracked heap, as the owner of object data deletes it.
    auto* instance = static_cast<SkeletonInstance*>(GetMetaClassDescription<SkeletonInstance>()->New());
    if (!instance)
        return nullptr;
    instance->mpAgent = agent;
    instance->mhSkeleton = HandleLock<Skeleton>(handle);
    Agent* owner = parent ? parent->GetAgent() : nullptr;

    instance->mpRootNode = Node::Create();
    if (Node* root = instance->mpRootNode.get()) {
        root->mName = Symbol("Skeleton Instance");
        root->SetAgent(owner);
        if (parent)
            root->AttachToParent(parent.get(), false);
    }
    // All nodes exist before any is attached, so an entry may name a parent that comes later in
    // the skeleton.
    const int32_t count = skeleton.mEntries.GetSize();
    for (int32_t i = 0; i < count; ++i) {
        Ptr<Node> node = Node::Create();
        if (node)
            node->SetAgent(owner);
        instance->mNodes.Add(SklNodeData(node));
    }
    int repaired = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Skeleton::Entry& entry = skeleton.mEntries[i];
        SklNodeData& bone = instance->mNodes[i];
        bone.mRest = entry.mRestXform;
        bone.SetTranslationMapping(entry);
        // FromNodeTranslation depends on the mapping set just above, so the order matters. The
        // scene node below takes mLocalPos unconverted.
        bone.mLocal = Transform(entry.mLocalQuat, bone.FromNodeTranslation(entry.mLocalPos));
        Node* node = bone.mpNode.get();
        if (!node)
            continue;
        node->mName = entry.mJointName;
        node->SetLocalPosition(entry.mLocalPos);
        node->SetLocalRotation(entry.mLocalQuat);
        const int32_t parentIndex = skeleton.GetValidParentIndex(i);
        // Counts only joints that name a parent which is then rejected. A stored parent of -1
        // marks an ordinary root joint and is not reported.
        if (parentIndex < 0 && entry.mParentIndex >= 0)
            ++repaired;
        Node* above = parentIndex >= 0 ? instance->mNodes[parentIndex].mpNode.get() : instance->mpRootNode.get();
        if (above)
            node->AttachToParent(above, false);
    }
    if (repaired > 0)
        ConsolePrintf(2, nullptr, "Skeleton \"%s\": %d joints with a bad parent hang from the root\n",
                      handle.GetObjectName().c_str(), repaired);
    if (agent && parent)
        parent->AddObjData<SkeletonInstance>(Symbol(), instance);
    return instance;
}

// Pairs with the New in BuildNodes; a plain delete would bypass the heap the instance came from.
void SkeletonInstance::Deleter::operator()(SkeletonInstance* instance) const
{
    GetMetaClassDescription<SkeletonInstance>()->Delete(instance);
}

// Asks with the same default Symbol that BuildNodes registers under. Null when the agent has no
// node.
SkeletonInstance* SkeletonInstance::Find(Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<SkeletonInstance>(Symbol(), false) : nullptr;
}

// A linear search that returns the first match and skips bones without a node. The pointer leads
// into mNodes, so it holds only while that array is not resized.
SklNodeData* SkeletonInstance::FindNodeData(const Symbol& name)
{
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        if (mNodes[i].mpNode && mNodes[i].mpNode->mName == name)
            return &mNodes[i];
    return nullptr;
}

// Skeleton bones win over extra nodes of the same name, and a miss adds nothing.
SklNodeData* SkeletonInstance::FindAnyNodeData(const Symbol& name)
{
    if (SklNodeData* bone = FindNodeData(name))
        return bone;
    return FindOrAddExtraNode(name, false);
}

// Extra nodes are listed apart from the skeleton's bones. A new one goes to the end of the list
// and is not attached to a parent here, so its place may need SortExtraNodes once it is.
SklExtraNode* SkeletonInstance::FindOrAddExtraNode(const Symbol& name, bool create)
{
    for (SklExtraNode* extra = mpFirstExtraNode; extra; extra = extra->mpNext)
        if (extra->mpNode && extra->mpNode->mName == name)
            return extra;
    if (!create)
        return nullptr;
    auto* extra = new SklExtraNode;
    extra->mpNode = Node::Create();
    if (extra->mpNode) {
        extra->mpNode->mName = name;
        extra->mpNode->SetAgent(mpAgent.get());
    }
    extra->mpPrev = mpLastExtraNode;
    (mpLastExtraNode ? mpLastExtraNode->mpNext : mpFirstExtraNode) = extra;
    mpLastExtraNode = extra;
    ++mExtraNodeCount;
    return extra;
}

// Reorders the list so that parents come before their children. With hand ahead of arm and hand
// below arm, arm is moved to the front and the order becomes arm, hand.
void SkeletonInstance::SortExtraNodes()
{
    // Closes the gap on both sides, falling back to the list's first or last pointer at an end,
    // and clears the node's own links for the reinsertion.
    auto unlink = [this](SklExtraNode* e) {
        (e->mpPrev ? e->mpPrev->mpNext : mpFirstExtraNode) = e->mpNext;
        (e->mpNext ? e->mpNext->mpPrev : mpLastExtraNode) = e->mpPrev;
        e->mpPrev = e->mpNext = nullptr;
    };
    // Each move puts a parent in front of a child; the scan bound only
    // guards against nodes that lie below one another both ways.
    int moves = 0;
    // Three extra nodes allow at most 10 moves.
    const int limit = mExtraNodeCount * mExtraNodeCount + 1;
    for (bool moved = true; moved && moves < limit;) {
        moved = false;
        for (SklExtraNode* early = mpFirstExtraNode; early && !moved; early = early->mpNext) {
            for (SklExtraNode* late = early->mpNext; late; late = late->mpNext) {
                Node* lateNode = late->mpNode.get();
                Node* below = lateNode ? lateNode->GetFirstChild() : nullptr;
                const bool under = early->mpNode && below && below->ContainsNode(early->mpNode.get());
                Node* sibling = lateNode ? lateNode->GetNextSibling() : nullptr;
                if (!under && !(early->mpNode && sibling && sibling->ContainsNode(early->mpNode.get())))
                    continue;
                unlink(late);
                // mpPrev is already null from unlink, as the first node needs.
                late->mpNext = mpFirstExtraNode;
                (mpFirstExtraNode ? mpFirstExtraNode->mpPrev : mpLastExtraNode) = late;
                mpFirstExtraNode = late;
                moved = true;
                ++moves;
                // The links have changed, so both loops end and the scan starts again from the
                // front.
                break;
            }
        }
    }
}

void SkeletonInstance::ClearExtraNodes()
{
    while (SklExtraNode* extra = mpFirstExtraNode) {
        // The next pointer is taken before the delete, since it lives in the node being freed.
        mpFirstExtraNode = extra->mpNext;
        delete extra;
    }
    mpLastExtraNode = nullptr;
    mExtraNodeCount = 0;
}

// Gives a default Transform when there is no agent or it has no node, so callers need no check of
// their own.
Transform SkeletonInstance::GetAgentWorldTransform()
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    return node ? node->GetWorldTransform() : Transform();
}

// The index is that of the skeleton entry. One out of range, or a bone without a node, gives a
// default Transform.
Transform SkeletonInstance::GetBoneWorldTransform(int bone)
{
    if (bone < 0 || bone >= mNodes.GetSize() || !mNodes[bone].mpNode)
        return Transform();
    return mNodes[bone].mpNode->GetWorldTransform();
}

// Returns the rest transform copied from the skeleton at build time; unlike the world transform it
// needs no scene node.
Transform SkeletonInstance::GetBoneReferenceTransform(int bone)
{
    return bone >= 0 && bone < mNodes.GetSize() ? mNodes[bone].mRest : Transform();
}
