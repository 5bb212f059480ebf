#pragma once

#include <vector>

#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgNodeInstanceOrganizer.h"

class DlgNodeSequence;

// Plays one element's chain per visit, nested, in an order built from the
// elements' positions (first, middle in order or shuffled, last) and rebuilt
// as the lifetime mode says. Where it stands lives in the instance
// properties under the node's state keys, so the next visit (and a saved
// game) goes on from there; state that no longer fits the node is rebuilt.
class DlgNodeInstanceSequence : public DlgNodeInstance, public DlgNodeInstanceOrganizer {
public:
    // The state keys' slots and suffixes.
    enum StateKey : int {
        eKeyCompleteCycles = 1,
        eKeyCurElemIndex = 2,
        eKeyFinished = 4,
        eKeyFinalShuffle = 5,
        eKeyElemData = 6,
        eKeyElemUsesInCycle = 7
    };
    // Plays an element with the repeat "max plus one" starts with: one more
    // than the largest counted repeat.
    static constexpr int kMaxPlusOnePlays = 7;

    // One element in the current order, with the plays it has left (-1:
    // without limit).
    class ElemInstance : public DlgChildInstance {
    public:
        using DlgChildInstance::DlgChildInstance;
        const DlgObjID& GetElemID() const { return GetChildID(); }
        int mUsesRemaining = 1;
    };

    // An element's saved record in the order.
    struct ElemInstanceData {
        DlgObjID mElemID;
        int miCurNumUsesRemaining = 0;

        static const char* GetMetaTypeName() { return "DlgNodeInstanceSequence::ElemInstanceData"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    using DlgNodeInstance::DlgNodeInstance;
    ~DlgNodeInstanceSequence() override;

    // The plays an element with that repeat starts with.
    static int StartingPlays(int repeat);

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    void Init() override;
    int Update() override;
    Ptr<DlgNodeInstance> GetActiveNodeInstance() override;
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& id) override;
    void Stop() override;
    DlgInstance* GetActiveSubInstance() override;
    // The element the next live step would play, nothing used.
    bool GetActiveChildID(DlgObjID& id) override;
    void LoadState() override;
    void SaveState() override;
    bool HasSavedState() override;
    void RegisterStateKeys() override;
    // A finished sequence is hidden.
    bool Evaluate(const DlgStatePropKeyOwner* owner, DlgContext& context) override;
    void ChooseNext(DlgObjID& startId, int runMode, DlgObjID& childId, bool visitChild, bool markPassed,
                    Handle<Dlg>& dlg) override;

    // Moves to the next playable element, rebuilding the order at its end as
    // the lifetime mode says; false when there is none.
    bool AdvanceCurrentElem();

    int GetCurrentIndex() const { return mCurElemIndex; }
    int GetCompleteCycles() const { return mCompleteCycles; }
    int GetUsesInCycle() const { return mElemUsesInCycle; }
    bool IsFinished() const { return mbFinished; }
    const DlgObjID& GetFinalShuffle() const { return mFinalShuffle; }
    const std::vector<Ptr<ElemInstance>>& GetElements() const { return mElements; }

private:
    DlgNodeSequence* GetSequence() const;
    ElemInstance* GetCurrent() const;
    bool IsPlayable(ElemInstance* element) const;
    void BuildOrder();
    void Rebuild();
    // Counts one play of the current element.
    void UseCurrent(bool markPassed);
    // Whether the loaded order no longer fits the node.
    bool IsStale(const DlgNodeSequence& node) const;
    Ptr<ElemInstance> MakeElement(const DlgObjID& id);

    int mCurElemIndex = 0;
    int mCompleteCycles = 0;
    bool mbFinished = false;
    int mElemUsesInCycle = 0;
    DlgObjID mFinalShuffle;
    std::vector<Ptr<ElemInstance>> mElements;
    // Set when a saved key held a value of the wrong type.
    bool mbMalformed = false;
};
