#pragma once

class Node;

// Told when the world transform of the node it listens to becomes invalid
// (cameras, lights and mesh render objects mark themselves for recomputation).
// A listener is on at most one node; its destructor takes it off.
class NodeListener {
public:
    NodeListener() = default;
    // A copy starts off any node: the node's list holds only the original.
    NodeListener(const NodeListener&) {}
    NodeListener& operator=(const NodeListener&) { return *this; }
    virtual ~NodeListener();

    // Runs inside Node::Invalidate, possibly deep inside another subsystem's
    // transform change: raise flags here and leave the work for later. The
    // listener may remove itself from its node.
    virtual void OnNodeInvalidated() {}

    // Takes the listener off its node, if it has one.
    void Detach();

    Node* GetNode() const { return mpNode; }

private:
    friend class Node;
    Node* mpNode = nullptr;
    NodeListener* mpNext = nullptr;
};
