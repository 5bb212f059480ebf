#pragma once

#include <vector>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "resource/Handle.h"

class Z6Effect;

// One kind of after effect: the effect whose passes draw it, the render-target
// slots it reads and the slot its passes write (the first output). Entries
// live in one global list from the configuration table's build to its clear.
// Main thread only.
class Z6AfterEffect : public ListNode<Z6AfterEffect, 0> {
public:
    using EntryList = LinkedList<Z6AfterEffect, 0>;

    // Linked at the head of the global list.
    explicit Z6AfterEffect(int effectId);
    Z6AfterEffect(const Z6AfterEffect&) = delete;
    Z6AfterEffect& operator=(const Z6AfterEffect&) = delete;
    // Unlinks itself when still linked.
    ~Z6AfterEffect();

    void AddInputSlot(int slot) { mInputSlots.push_back(slot); }
    // Slot 0 (the scene target) marks the entry as writing the back buffer.
    void AddOutputSlot(int slot);
    int GetEffectId() const { return mEffectId; }
    // Any output slot written this frame.
    bool HasRenderedOutput() const;
    // The binary of the effect, resolved again when the effect quality level changed.
    const Handle<Z6EffectBinary>& GetEffectBinary();
    // The full-screen copy's binary, for a pass whose picture is its source's.
    const Handle<Z6EffectBinary>& GetCopyEffectBinary();
    Z6Effect* GetEffect();
    int GetPassCount();

    const std::vector<int>& GetInputSlots() const { return mInputSlots; }
    const std::vector<int>& GetOutputSlots() const { return mOutputSlots; }
    bool OutputsSlot(int slot) const;

    bool mbQueued = false;
    bool mbPingPong = true;
    bool mbWritesBackBuffer = false;

    // Newest first.
    static EntryList& GetList();
    // The first entry from the oldest to the newest that writes `slot`; null when none.
    static Z6AfterEffect* FindProducing(int slot);
    static Z6AfterEffect* Find(int effectId);
    static void DeleteAll();

private:
    int mEffectId;
    int mEffectQuality = 4;
    Handle<Z6EffectBinary> mhEffectBinary;
    int mCopyQuality = 4;
    Handle<Z6EffectBinary> mhCopyBinary;
    std::vector<int> mInputSlots;
    std::vector<int> mOutputSlots;
};
