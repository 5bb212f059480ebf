#include "scene/nodes/Node.h"

#include "core/console/ConsoleBase.h"
#include "scene/nodes/NodeListener.h"

namespace {

// Held while a node is being destroyed, so a Ptr taken and dropped by a
// listener during the destruction cannot bring the count to 0 a second time.
constexpr int32_t kDyingRefCount = 1 << 30;

// Below 1e-20 a direction is taken as zero and not normalised.
constexpr float kMinLookAtLength = 1e-20f;

} // namespace

Ptr<Node> Node::Create()
{
    return Ptr<Node>(TypeBlockPool<Node>::New());
}

void Node::AdjustRefCount(Node* node, int delta)
{
    if (!node)
        return;
    node->mRefCount += delta;
    if (node->mRefCount == 0) {
        node->mRefCount = kDyingRefCount;
        TypeBlockPool<Node>::Delete(node);
    }
}

Node::~Node()
{
    if (mpParent)
        DetachFromParent(false);
    while (mpFirstChild)
        mpFirstChild->DetachFromParent(false);
    while (NodeListener* listener = mpFirstListener) {
        mpFirstListener = listener->mpNext;
        listener->mpNode = nullptr;
        listener->mpNext = nullptr;
    }
    mpAgent = nullptr;
    // The ObjOwner part then deletes the object data, the last attached first.
}

void Node::UpdateGlobalTransform()
{
    if (mpParent) {
        const Transform& parent = mpParent->GetWorldTransform();
        mGlobalTransform.mRot = parent.mRot * mLocalTransform.mRot;
        Vector3 offset;
        Quaternion::RotateVector(offset, mLocalTransform.mTrans, parent.mRot);
        mGlobalTransform.mTrans = parent.mTrans + offset;
    } else {
        mGlobalTransform = mLocalTransform;
    }
    mFlags |= kGlobalTransformValid;
}

void Node::SetLocalPosition(const Vector3& position)
{
    mLocalTransform.mTrans = position;
    Invalidate();
}

void Node::SetLocalRotation(const Quaternion& rotation)
{
    mLocalTransform.mRot = rotation;
    Invalidate();
}

void Node::SetWorldPosition(const Vector3& position)
{
    if (mpParent) {
        const Transform& parent = mpParent->GetWorldTransform();
        Quaternion::RotateVector(mLocalTransform.mTrans, position - parent.mTrans, parent.mRot.Conjugate());
    } else {
        mLocalTransform.mTrans = position;
    }
    Invalidate();
}

void Node::SetWorldRotation(const Quaternion& rotation)
{
    if (mpParent)
        mLocalTransform.mRot = mpParent->GetWorldTransform().mRot.Conjugate() * rotation;
    else
        mLocalTransform.mRot = rotation;
    Invalidate();
}

void Node::InvalidateValid()
{
    mFlags &= ~kGlobalTransformValid;
    NotifyListeners();
    // The next sibling is read before the call, so a child that a listener
    // moves elsewhere does not cut the walk short.
    for (Node* child = mpFirstChild; child;) {
        Node* next = child->mpNextSibling;
        child->Invalidate();
        child = next;
    }
}

void Node::NotifyListeners()
{
    for (NodeListener* listener = mpFirstListener; listener;) {
        NodeListener* next = listener->mpNext;
        listener->OnNodeInvalidated();
        listener = next;
    }
}

bool Node::AttachToParent(Node* parent, bool keepWorld)
{
    if (!parent) {
        ConsolePrintf(0, nullptr, "Node::AttachToParent: no parent node given\n");
        return false;
    }
    // A parent inside this node's own subtree would close a cycle.
    if (!parent->IsOutside(this)) {
        ConsolePrintf(0, nullptr, "Node::AttachToParent: refused to attach a node under itself or its descendant\n");
        return false;
    }
    if (mpParent)
        DetachFromParent(keepWorld);
    Transform world;
    if (keepWorld)
        world = GetWorldTransform();
    Link(parent);
    Invalidate();
    if (keepWorld) {
        SetWorldPosition(world.mTrans);
        SetWorldRotation(world.mRot);
    }
    return true;
}

void Node::DetachFromParent(bool keepWorld)
{
    if (!mpParent)
        return;
    Transform world;
    if (keepWorld)
        world = GetWorldTransform();
    Unlink();
    if (keepWorld) {
        SetWorldPosition(world.mTrans);
        SetWorldRotation(world.mRot);
    } else {
        Invalidate();
    }
}

bool Node::InsertIntermediate(Node* node)
{
    // Either direction of containment would close a cycle once `node` hangs
    // below this node with this node's children below it.
    if (!node || !node->IsOutside(this) || !IsOutside(node)) {
        ConsolePrintf(0, nullptr,
                      "Node::InsertIntermediate: refused a node that is this node, inside its subtree or above it\n");
        return false;
    }
    // Each attach makes the child first, so moving from the last child to the
    // first keeps their order.
    Node* child = mpFirstChild;
    while (child && child->mpNextSibling)
        child = child->mpNextSibling;
    while (child) {
        Node* prev = child->mpPrevSibling;
        child->AttachToParent(node, false);
        child = prev;
    }
    return node->AttachToParent(this, false);
}

Node* Node::FindChild(Symbol name)
{
    for (Node* node = this; node; node = node->mpNextSibling) {
        if (node->mName == name)
            return node;
        if (node->mpFirstChild) {
            if (Node* found = node->mpFirstChild->FindChild(name))
                return found;
        }
    }
    return nullptr;
}

bool Node::ContainsNode(const Node* target) const
{
    for (const Node* node = this; node; node = node->mpNextSibling) {
        if (node == target)
            return true;
        if (node->mpFirstChild && node->mpFirstChild->ContainsNode(target))
            return true;
    }
    return false;
}

bool Node::IsOutside(const Node* target) const
{
    for (const Node* node = this; node; node = node->mpParent) {
        if (node == target)
            return false;
    }
    return true;
}

void Node::LookAt(const Vector3& worldPoint)
{
    Vector3 target = worldPoint;
    if (mpParent) {
        const Transform& parent = mpParent->GetWorldTransform();
        Quaternion::RotateVector(target, worldPoint - parent.mTrans, parent.mRot.Conjugate());
    }
    Vector3 direction = target - mLocalTransform.mTrans;
    const float length = direction.Length();
    if (!(length < kMinLookAtLength))
        direction = direction / length;
    Quaternion rotation = Quaternion::Identity;
    rotation.SetDirection(direction);
    mLocalTransform.mRot = rotation;
    Invalidate();
}

void Node::AddListener(NodeListener* listener)
{
    if (!listener)
        return;
    if (listener->mpNode)
        listener->mpNode->RemoveListener(listener);
    listener->mpNext = mpFirstListener;
    listener->mpNode = this;
    mpFirstListener = listener;
}

void Node::RemoveListener(NodeListener* listener)
{
    // Clearing the links of a listener that sits on another node would cut
    // that node's list and leave it a dangling entry.
    if (!listener || listener->mpNode != this)
        return;
    for (NodeListener** link = &mpFirstListener; *link; link = &(*link)->mpNext) {
        if (*link == listener) {
            *link = listener->mpNext;
            break;
        }
    }
    listener->mpNode = nullptr;
    listener->mpNext = nullptr;
}

void Node::Link(Node* parent)
{
    mpParent = parent;
    mpPrevSibling = nullptr;
    mpNextSibling = parent->mpFirstChild;
    if (mpNextSibling)
        mpNextSibling->mpPrevSibling = this;
    parent->mpFirstChild = this;
}

void Node::Unlink()
{
    if (mpPrevSibling)
        mpPrevSibling->mpNextSibling = mpNextSibling;
    else
        mpParent->mpFirstChild = mpNextSibling;
    if (mpNextSibling)
        mpNextSibling->mpPrevSibling = mpPrevSibling;
    mpParent = nullptr;
    mpPrevSibling = nullptr;
    mpNextSibling = nullptr;
}

NodeListener::~NodeListener()
{
    Detach();
}

void NodeListener::Detach()
{
    if (mpNode)
        mpNode->RemoveListener(this);
}
