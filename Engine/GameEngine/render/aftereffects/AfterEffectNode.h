#pragma once

class LinearHeap;
class Z6AfterEffect;

// One use of an after-effect entry in the tree the post chain runs: its
// children are the entries that write the slots it reads, in input order.
// Made per use in the frame heap (a frame builds its trees without the
// general heap) and forgotten when the heap is rewound: nodes own nothing.
// Main thread only.
class AfterEffectNode {
public:
    explicit AfterEffectNode(Z6AfterEffect* entry) : mpEntry(entry) {}
    // A node in the frame heap; null when the heap has no room.
    static AfterEffectNode* Create(Z6AfterEffect* entry);

    // Adds a child for the writer of every input slot the scene passes do
    // not draw; false when the node has no entry or a slot has no writer.
    bool BuildTree();
    // Runs the children whose output is not drawn yet, then every pass of
    // the entry. The last pass of the chain's last effect draws into the
    // back buffer. False when a child fails.
    bool Run(bool lastInChain);
    void Destroy()
    {
        mpFirstChild = nullptr;
        mChildCount = 0;
    }
    bool WritesBackBuffer() const;

    Z6AfterEffect* GetEntry() const { return mpEntry; }
    int GetChildCount() const { return mChildCount; }
    // 0 <= index < GetChildCount().
    AfterEffectNode& GetChild(int index);

    // Slots the scene passes draw: an input of these needs no after effect.
    static bool IsScenePassSlot(int slot);

private:
    bool BuildTreeAt(int depth);

    Z6AfterEffect* mpEntry;
    // Children in input order, linked through mpNextSibling.
    AfterEffectNode* mpFirstChild = nullptr;
    AfterEffectNode* mpNextSibling = nullptr;
    int mChildCount = 0;
};
