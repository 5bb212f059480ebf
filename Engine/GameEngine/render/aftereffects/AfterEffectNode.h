#pragma once

#include <memory>
#include <vector>

class Z6AfterEffect;

// One use of an after-effect entry in the tree the post chain runs: its
// children are the entries that write the slots it reads, in input order.
// Made and destroyed per use. Main thread only.
class AfterEffectNode {
public:
    explicit AfterEffectNode(Z6AfterEffect* entry) : mpEntry(entry) {}

    // Adds a child for the writer of every input slot the scene passes do
    // not draw; false when the node has no entry or a slot has no writer.
    bool BuildTree();
    // Runs the children whose output is not drawn yet, then every pass of
    // the entry. The last pass of the chain's last effect draws into the
    // back buffer. False when a child fails.
    bool Run(bool lastInChain);
    void Destroy() { mChildren.clear(); }
    bool WritesBackBuffer() const;

    Z6AfterEffect* GetEntry() const { return mpEntry; }
    int GetChildCount() const { return int(mChildren.size()); }
    AfterEffectNode& GetChild(int index) { return *mChildren[size_t(index)]; }

    // Slots the scene passes draw: an input of these needs no after effect.
    static bool IsScenePassSlot(int slot);

private:
    bool BuildTreeAt(int depth);

    Z6AfterEffect* mpEntry;
    std::vector<std::unique_ptr<AfterEffectNode>> mChildren;
};
