#pragma once

#include <cstdint>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/memory/TypeBlockPool.h"
#include "core/text/Symbol.h"
#include "resource/Ptr.h"
#include "scene/nodes/ObjOwner.h"

class Agent;
class NodeListener;

// One transform in the world's transform tree. A node keeps its transform
// relative to its parent and caches its world transform, recomputed lazily
// from the parent chain after a change. Skeleton bones, attachment points and
// other agents' root nodes hang below nodes of other agents, so one tree can
// span several agents. As an ObjOwner the agent's root node holds the agent's
// module objects.
//
// Ownership: whoever keeps a Ptr<Node> (the agent its root node, a skeleton
// its bones). Tree links are not counted: a parent does not keep its children
// alive nor a child its parent. A node whose last Ptr goes leaves its parent
// (an invalidation like any detach), its children become roots keeping their
// local transforms, its listeners are then unhooked without notice and its
// object data is deleted, the last attached first.
//
// Invariant: a node whose world transform is valid has valid ancestors, so an
// invalid node has only invalid descendants and invalidation stops there.
//
// Main thread only.
class Node : public ObjOwner {
public:
    static constexpr TypePoolCounts kBlockPool = {"Node", 2048, 512};
    // mFlags bit: mGlobalTransform is up to date.
    static constexpr uint32_t kGlobalTransformValid = 1;

    // A root with the empty name and identity transforms, holding the first
    // reference; null when the "Node" pool cannot supply a block.
    static Ptr<Node> Create();

    // Adds delta to the reference count; at 0 the node is destroyed and its
    // block goes back to the pool. Ptr<Node> calls it through ModifyRefCount.
    static void AdjustRefCount(Node* node, int delta);
    void ModifyRefCount(int delta) { AdjustRefCount(this, delta); }
    int GetRefCount() const { return mRefCount; }

    // The agent that owns the node: a back pointer, not counted.
    void SetAgent(Agent* agent) { mpAgent = agent; }
    Agent* GetAgent() const { return mpAgent; }

    // Transforms. The world transform is recomputed first when invalid:
    // rotation = parent rotation x local rotation (Hamilton product, parent on
    // the left, not normalised), translation = parent translation + parent
    // rotation applied to the local translation. A root's is its local one.
    const Transform& GetWorldTransform()
    {
        if (!(mFlags & kGlobalTransformValid)) [[unlikely]]
            UpdateGlobalTransform();
        return mGlobalTransform;
    }
    // Recomputes the world transform even when it is valid (the parent's only
    // when the parent's is invalid) and marks it valid.
    void UpdateGlobalTransform();
    bool IsGlobalTransformValid() const { return (mFlags & kGlobalTransformValid) != 0; }
    const Transform& GetLocalTransform() const { return mLocalTransform; }

    // Each stores its value and invalidates. Setting position and rotation of a
    // valid node in turn notifies each listener once: the second call finds
    // the node already invalid.
    void SetLocalPosition(const Vector3& position);
    void SetLocalRotation(const Quaternion& rotation);
    // World values are taken into the parent's space (whose rotation is taken
    // to be of unit length) and stored as the local ones, then invalidate.
    void SetWorldPosition(const Vector3& position);
    void SetWorldRotation(const Quaternion& rotation);

    // Clears the valid bit, tells the listeners (the latest added first), then
    // invalidates the children in list order, depth first. A node already
    // invalid returns at once: nobody is told and no child is visited.
    void Invalidate()
    {
        if (mFlags & kGlobalTransformValid)
            InvalidateValid();
    }

    // Hierarchy. The node becomes the parent's first child (after leaving its
    // current parent with the same flag). keepWorld: the world position and
    // rotation stay as they were; otherwise the local transform stays and the
    // node moves with its new parent. Refused with a console line, leaving the
    // tree as it was, when the parent is null, this node, or below this node.
    bool AttachToParent(Node* parent, bool keepWorld);
    // The node becomes a root. keepWorld: its local transform becomes its
    // former world transform. A root stays as it is and nobody is told.
    void DetachFromParent(bool keepWorld);
    // Moves this node's children under `node`, keeping their order and local
    // transforms, then attaches `node` as this node's only child (local
    // transform kept). Refused with a console line, leaving the tree as it
    // was, when `node` is null, this node, inside this node's subtree, or an
    // ancestor of this node.
    bool InsertIntermediate(Node* node);

    // Depth-first pre-order search from this node: this node, its first
    // child's subtree, then this node's following siblings with their
    // subtrees. Started at a root it searches exactly the root's subtree.
    Node* FindChild(Symbol name);
    // The same walk comparing identity.
    bool ContainsNode(const Node* node) const;
    // False when `node` is this node or one of its ancestors.
    bool IsOutside(const Node* node) const;

    // Turns the local rotation so the node faces a world point (+Z towards it,
    // no roll); a point at the node's own position gives the identity. The
    // local translation is not changed.
    void LookAt(const Vector3& worldPoint);

    // The listener leaves the node it listened to (if any) and goes first in
    // this node's list. Null does nothing.
    void AddListener(NodeListener* listener);
    // Takes the listener off this node's list and clears its links; a listener
    // on another node (or on none) is left alone.
    void RemoveListener(NodeListener* listener);

    Node* GetParent() const { return mpParent; }
    Node* GetFirstChild() const { return mpFirstChild; }
    Node* GetPrevSibling() const { return mpPrevSibling; }
    Node* GetNextSibling() const { return mpNextSibling; }
    NodeListener* GetFirstListener() const { return mpFirstListener; }

    Symbol mName;

private:
    friend class TypeBlockPool<Node>;

    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void InvalidateValid();
    void Link(Node* parent);
    void Unlink();
    void NotifyListeners();

    uint32_t mFlags = 0;
    Transform mLocalTransform;
    Transform mGlobalTransform;
    int32_t mRefCount = 0;
    Agent* mpAgent = nullptr;
    Node* mpParent = nullptr;
    Node* mpFirstChild = nullptr;
    Node* mpPrevSibling = nullptr;
    Node* mpNextSibling = nullptr;
    NodeListener* mpFirstListener = nullptr;
};
