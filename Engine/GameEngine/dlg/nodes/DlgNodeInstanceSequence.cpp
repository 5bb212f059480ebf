/*
 * Picks the element of a sequence node that plays next, and keeps its place in the dialog's
 * instance properties. Init registers the state keys, loads a saved order or builds a new one, and
 * settles on a playable element. ChooseNext reports that element's chain and, in a live or
 * counting run, spends one of its plays and moves on once it can no longer play. At the end of the
 * order AdvanceCurrentElem either finishes the sequence or rebuilds it. Changes to order, position
 * or remaining plays must be followed by SaveState, or a later Init resumes from old values.
 */
#include "dlg/nodes/DlgNodeInstanceSequence.h"

#include <algorithm>

#include "containers/Set.h"
#include "core/console/ConsoleBase.h"
#include "core/math/RandomNumbers.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "meta/ContainerDescriptions.h"
#include "propertyset/PropertySet.h"

namespace {

using Element = DlgNodeSequence::Element;
using ElemData = DlgNodeInstanceSequence::ElemInstanceData;

// One row for each saved value. A new one needs a row here, a write in SaveState and a read in
// LoadState.
struct KeyText {
    int mIndex;
    const char* mSuffix;
};
constexpr KeyText kKeys[] = {
    {DlgNodeInstanceSequence::eKeyCompleteCycles, "complete cycles"},
    {DlgNodeInstanceSequence::eKeyCurElemIndex, "cur elem index"},
    {DlgNodeInstanceSequence::eKeyFinished, "finished"},
    {DlgNodeInstanceSequence::eKeyFinalShuffle, "final shuffle"},
    {DlgNodeInstanceSequence::eKeyElemData, "elem data"},
    {DlgNodeInstanceSequence::eKeyElemUsesInCycle, "elem uses in cycle"},
};

// Reads a key into the field when it holds a T; a key of another type marks
// the state malformed and leaves the field.
template <class T>
void ReadKey(PropertySet& props, const Symbol& key, T& field, bool& malformed)
{
    if (const T* value = props.GetKeyValuePtr<T>(key, true))
        field = *value;
    else if (props.ExistKey(key, true))
        malformed = true;
}

Element* FindElement(DlgNodeSequence& node, const DlgObjID& id)
{
    // Null for an unknown id and for a child of another class, so callers must test the result.
    return dynamic_cast<Element*>(node.mElements.FindChild(id, nullptr).get());
}

} // namespace

MetaClassDescription* DlgNodeInstanceSequence::ElemInstanceData::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mElemID", MetaMemberOffset(&ElemData::mElemID), 0, &::GetMetaClassDescription<DlgObjID>},
        {"miCurNumUsesRemaining", MetaMemberOffset(&ElemData::miCurNumUsesRemaining), 0,
         &::GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecyclePlain<ElemData>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

DlgNodeInstanceSequence::~DlgNodeInstanceSequence()
{
    mElements.clear();
}

int DlgNodeInstanceSequence::StartingPlays(int repeat)
{
    // -1 stands for plays without end; IsPlayable and UseCurrent both treat it apart from the
    // counted values.
    if (repeat == Element::eIndefinitely)
        return -1;
    if (repeat >= Element::eOne && repeat <= Element::eSix)
        return repeat - 1;
    if (repeat == Element::eMaxPlusOne)
        return kMaxPlusOnePlays;
    // A value no editor writes plays once.
    return 1;
}

void DlgNodeInstanceSequence::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitSequence(Ptr<DlgNodeInstance>(this));
}

DlgNodeSequence* DlgNodeInstanceSequence::GetSequence() const
{
    return dynamic_cast<DlgNodeSequence*>(mNode.get());
}

DlgNodeInstanceSequence::ElemInstance* DlgNodeInstanceSequence::GetCurrent() const
{
    // The index can lie outside the list, when the list is empty or while an advance runs past its
    // end, so null is a normal result.
    if (mCurElemIndex < 0 || size_t(mCurElemIndex) >= mElements.size())
        return nullptr;
    return mElements[size_t(mCurElemIndex)].get();
}

Ptr<DlgNodeInstanceSequence::ElemInstance> DlgNodeInstanceSequence::MakeElement(const DlgObjID& id)
{
    Ptr<ElemInstance> made(new ElemInstance(*this, Handle<Dlg>(), GetNode(), id));
    DlgNodeSequence* node = GetSequence();
    const Element* element = node ? FindElement(*node, id) : nullptr;
    // An id with no element behind it gets the plays of eOne.
    made->mUsesRemaining = StartingPlays(element ? element->mRepeat : Element::eOne);
    made->PrepareStateKeys();
    return made;
}

Ptr<DlgChildInstance> DlgNodeInstanceSequence::CreateChildInstance(const DlgObjID& id)
{
    return Ptr<DlgChildInstance>(MakeElement(id).get());
}

bool DlgNodeInstanceSequence::IsPlayable(ElemInstance* element) const
{
    if (!element)
        return false;
    DlgChild* child = element->GetChild();
    if (!child)
        return false;
    // Used-up elements are turned away before the conditions are evaluated, and -1 must be let
    // through although it is below zero.
    if (element->mUsesRemaining <= 0 && element->mUsesRemaining != -1)
        return false;
    return element->Evaluate(child, *element);
}

void DlgNodeInstanceSequence::RegisterStateKeys()
{
    DlgNode* node = GetNode().get();
    if (!node)
        return;
    for (const KeyText& key : kKeys)
        node->AddStateKey(node->GetID().mID, key.mIndex, key.mSuffix);
}

void DlgNodeInstanceSequence::Init()
{
    DlgNodeInstance::Init();
    SetState(kNew);
    mCurElemIndex = 0;
    mbFinished = false;
    mCompleteCycles = 0;
    mElemUsesInCycle = 0;
    mFinalShuffle = DlgObjID::GetNullID();
    // The keys come first, because looking for saved state and saving it both go through them.
    RegisterStateKeys();
    if (HasSavedState()) {
        LoadState();
    } else {
        BuildOrder();
        // A new order starts with no uses, and it is saved at once so that the next Init finds it.
        mElemUsesInCycle = 0;
        SaveState();
    }
    DlgObjID start;
    DlgObjID child;
    Handle<Dlg> dlg;
    // Called as an evaluation, this spends no play but moves past elements that cannot play now,
    // so the sequence starts on a playable one if there is one. The ids it returns are not needed.
    ChooseNext(start, eEvaluation, child, false, false, dlg);
    SaveState();
}

void DlgNodeInstanceSequence::BuildOrder()
{
    mElements.clear();
    mCurElemIndex = 0;
    DlgNodeSequence* node = GetSequence();
    if (!node)
        return;
    std::vector<Ptr<ElemInstance>> first;
    std::vector<Ptr<ElemInstance>> middle;
    std::vector<Ptr<ElemInstance>> last;
    for (int i = 0; i < node->mElements.GetNumChildren(); ++i) {
        const Ptr<DlgChild> child = node->mElements.GetChild(i);
        if (!child)
            continue;
        const auto* element = dynamic_cast<const Element*>(child.get());
        // A child that is not an Element still takes part, in the middle group.
        const int position = element ? element->mPlayPosition : Element::eUnspecified;
        Ptr<ElemInstance> made = MakeElement(child->GetID());
        (position == Element::eFirst ? first : position == Element::eLast ? last : middle).push_back(made);
    }
    // The order is first group, middle, last group. Shuffling touches the middle alone, and within
    // the outer groups the node's own order is kept.
    mElements = first;
    if (node->mPlaybackMode == DlgNodeSequence::eShuffle && !middle.empty()) {
        // The first draw must not repeat the element that ended the previous shuffle, or it would
        // play twice in a row across the seam. With a single middle element there is no other to
        // draw, so the rule is off.
        bool avoid = middle.size() >= 2 && !mFinalShuffle.IsNull();
        while (!middle.empty()) {
            const int i = int(middle.size()) - 1;
            const double r = double(RandomNumbers::Draw()) / double(RandomNumbers::kMax);
            // With three left, i is 2: a draw of 0.5 gives int(1.5), which is 1, and a draw of 1.0
            // gives 3, which the minimum brings back to 2.
            const int t = std::min(i, int((i + 1.0) * r));
            if (avoid && middle[size_t(t)]->GetElemID() == mFinalShuffle)
                continue;
            mElements.push_back(middle[size_t(t)]);
            middle.erase(middle.begin() + t);
            // The rule covers the first pick only; after that the remembered element may come
            // anywhere.
            avoid = false;
        }
        // Taken before the last group is added, so it names the final element of the shuffled part
        // and not of the whole order.
        mFinalShuffle = mElements.back()->GetElemID();
    } else {
        mElements.insert(mElements.end(), middle.begin(), middle.end());
    }
    mElements.insert(mElements.end(), last.begin(), last.end());
    // Endless plays on the final element keep the sequence on it for as long as it stays visible.
    if (node->mLifetimeMode == DlgNodeSequence::eSingleSequenceRepeatFinal && !mElements.empty())
        mElements.back()->mUsesRemaining = -1;
}

void DlgNodeInstanceSequence::Rebuild()
{
    BuildOrder();
    mElemUsesInCycle = 0;
    SaveState();
}

bool DlgNodeInstanceSequence::AdvanceCurrentElem()
{
    DlgNodeSequence* node = GetSequence();
    if (!node || node->mElements.GetNumChildren() == 0)
        return false;
    // After the reset the new first element is taken if it can play; otherwise the walk below
    // starts from it.
    if (!GetCurrent()) {
        ConsolePrintf(0, nullptr,
                      "Warning, DlgNodeInstanceSequence::AdvanceCurrentElem called when the current element instance "
                      "is invalid.  Resetting...\n");
        Rebuild();
        if (IsPlayable(GetCurrent()))
            return true;
    }
    // Limits the walk: with no playable element, a repeating sequence would otherwise rebuild
    // forever. It gives up at the end of the order after two rebuilds.
    int rebuilds = 0;
    for (;;) {
        ++mCurElemIndex;
        // A loop and not a single test, since a rebuild may leave an empty list, where index 0 is
        // already past the end.
        while (size_t(mCurElemIndex) >= mElements.size()) {
            if (rebuilds == 2)
                return false;
            // A pass in which nothing was used, with all elements hidden for example, does not
            // count as a complete cycle. It is counted before Rebuild sets the uses back to 0.
            if (mElemUsesInCycle > 0)
                ++mCompleteCycles;
            if (node->mLifetimeMode == DlgNodeSequence::eSingleSequence) {
                // From here on ChooseNext returns null ids and Evaluate is false. The index goes
                // back to 0 so that the saved position stays within range.
                mbFinished = true;
                mCurElemIndex = 0;
                return false;
            }
            Rebuild();
            ++rebuilds;
        }
        if (IsPlayable(GetCurrent()))
            return true;
    }
}

void DlgNodeInstanceSequence::UseCurrent(bool markPassed)
{
    ElemInstance* element = GetCurrent();
    if (!element)
        return;
    bool counted = false;
    // Endless elements count as a use in the cycle but are never reduced, so they are also never
    // marked as executed below.
    if (element->mUsesRemaining == -1) {
        counted = true;
    } else if (element->mUsesRemaining > 0) {
        --element->mUsesRemaining;
        counted = true;
    }
    if (!counted)
        return;
    ++mElemUsesInCycle;
    // Marked when the last play is spent, not at the first: an element with 2 plays is marked on
    // its second use.
    if (element->mUsesRemaining == 0 && markPassed)
        element->MarkExecuted(element->GetChild(), *element);
}

void DlgNodeInstanceSequence::ChooseNext(DlgObjID& startId, int runMode, DlgObjID& childId, bool visitChild,
                                         bool markPassed, Handle<Dlg>& dlg)
{
    // Null ids tell the caller there is nothing to play, so they are set before any early return.
    startId = DlgObjID::GetNullID();
    childId = DlgObjID::GetNullID();
    if (mbFinished)
        return;
    dlg = GetDlgHandle();
    bool playable = IsPlayable(GetCurrent());
    // Conditions may have changed since the last choice, so the current element is tested again,
    // and even an evaluation may move the position and save it.
    if (!playable) {
        playable = AdvanceCurrentElem();
        SaveState();
    }
    ElemInstance* element = playable ? GetCurrent() : nullptr;
    DlgChild* child = element ? element->GetChild() : nullptr;
    if (!child)
        return;
    if (visitChild)
        element->VisitNow();
    // The ids are copied out before a play is spent, because the advance below may already point
    // to another element.
    startId = child->mLink.GetID();
    childId = child->GetID();
    // Other run modes only look ahead, and must leave the plays as they are.
    if (runMode != eLiveRun && runMode != eCountingEvaluation)
        return;
    // Held: the advance may rebuild the order.
    const Ptr<ElemInstance> used(element);
    UseCurrent(markPassed);
    // An element with 2 plays left goes to 1 and stays current, so its repeats follow one another.
    // The next use brings it to 0 and the sequence moves on.
    if (!IsPlayable(used.get()))
        AdvanceCurrentElem();
    SaveState();
}

bool DlgNodeInstanceSequence::GetActiveChildID(DlgObjID& id)
{
    DlgObjID start;
    Handle<Dlg> dlg;
    ChooseNext(start, eEvaluation, id, false, false, dlg);
    // Not a pure query: the choice may step past unplayable elements and save the new position.
    return !start.IsNull();
}

bool DlgNodeInstanceSequence::HasSavedState()
{
    DlgNode* node = GetNode().get();
    PropertySet* props = GetInstanceProps().get();
    // The cycle count is written by every save, so its key alone shows whether there is a saved
    // state.
    const Symbol& key = node ? node->GetStateKey(eKeyCompleteCycles) : Symbol::EmptySymbol;
    return props && key != Symbol::EmptySymbol && props->ExistKey(key, true);
}

void DlgNodeInstanceSequence::SaveState()
{
    DlgNode* node = GetNode().get();
    PropertySet* props = GetInstanceProps().get();
    if (!node || !props || node->GetStateKey(eKeyCompleteCycles) == Symbol::EmptySymbol)
        return;
    props->SetKeyValue(node->GetStateKey(eKeyCompleteCycles), mCompleteCycles, true);
    props->SetKeyValue(node->GetStateKey(eKeyCurElemIndex), mCurElemIndex, true);
    props->SetKeyValue(node->GetStateKey(eKeyFinished), mbFinished, true);
    props->SetKeyValue(node->GetStateKey(eKeyFinalShuffle), mFinalShuffle, true);
    props->SetKeyValue(node->GetStateKey(eKeyElemUsesInCycle), mElemUsesInCycle, true);
    // The records follow the play order, so a shuffled order survives and the saved index still
    // points to the same element.
    DCArray<ElemData> records;
    for (const Ptr<ElemInstance>& element : mElements)
        records.Add(ElemData{element->GetElemID(), element->mUsesRemaining});
    props->SetKeyValue(node->GetStateKey(eKeyElemData), records, true);
}

void DlgNodeInstanceSequence::LoadState()
{
    DlgNodeSequence* node = GetSequence();
    PropertySet* props = GetInstanceProps().get();
    if (!node || !props)
        return;
    // Cleared first, since the reads below only ever set it.
    mbMalformed = false;
    ReadKey(*props, node->GetStateKey(eKeyCompleteCycles), mCompleteCycles, mbMalformed);
    ReadKey(*props, node->GetStateKey(eKeyCurElemIndex), mCurElemIndex, mbMalformed);
    ReadKey(*props, node->GetStateKey(eKeyFinished), mbFinished, mbMalformed);
    ReadKey(*props, node->GetStateKey(eKeyFinalShuffle), mFinalShuffle, mbMalformed);
    ReadKey(*props, node->GetStateKey(eKeyElemUsesInCycle), mElemUsesInCycle, mbMalformed);
    DCArray<ElemData> records;
    ReadKey(*props, node->GetStateKey(eKeyElemData), records, mbMalformed);
    mElements.clear();
    for (const ElemData& record : records) {
        Ptr<ElemInstance> made(new ElemInstance(*this, Handle<Dlg>(), GetNode(), record.mElemID));
        // The saved count replaces the starting plays, so a half-used element resumes where it
        // was.
        made->mUsesRemaining = record.miCurNumUsesRemaining;
        made->PrepareStateKeys();
        mElements.push_back(made);
    }
    if (IsStale(*node)) {
        // Saved for another shape of the node (or damaged): a fresh order,
        // where the sequence stands kept only as far as it still means
        // something.
        if (mCompleteCycles < 0)
            mCompleteCycles = 0;
        // The finished flag and the last shuffled element survive this; the position and the uses
        // in the cycle start over.
        Rebuild();
    }
}

bool DlgNodeInstanceSequence::IsStale(const DlgNodeSequence& node) const
{
    if (mbMalformed || mCompleteCycles < 0 || mElemUsesInCycle < 0)
        return true;
    const int count = const_cast<DlgNodeSequence&>(node).mElements.GetNumChildren();
    // With equal counts, and the check below that each id is known and appears once, the saved
    // list has to be a reordering of the node's children.
    if (int(mElements.size()) != count)
        return true;
    // A node without children has no valid position, so the upper limit is not applied to it.
    if (mCurElemIndex < 0 || (count > 0 && mCurElemIndex >= count))
        return true;
    Set<DlgObjID, DlgObjIDLess> seen;
    for (size_t i = 0; i < mElements.size(); ++i) {
        const ElemInstance& element = *mElements[i];
        const Element* child = FindElement(const_cast<DlgNodeSequence&>(node), element.GetElemID());
        if (!child || !seen.insert(element.GetElemID()).second)
            return true;
        const int start = StartingPlays(child->mRepeat);
        const bool repeatsFinal =
            node.mLifetimeMode == DlgNodeSequence::eSingleSequenceRepeatFinal && i + 1 == mElements.size();
        // Endless plays are valid for an element that repeats without end, or in the last place of
        // a sequence that repeats its final element. Elsewhere they mean the node's settings have
        // changed.
        if (element.mUsesRemaining == -1) {
            if (start != -1 && !repeatsFinal)
                return true;
        } else if (element.mUsesRemaining < 0 || (start != -1 && element.mUsesRemaining > start)) {
            // An element that starts with 3 plays may have 0 to 3 left; a saved 5 comes from an
            // older setting.
            return true;
        }
    }
    return false;
}

bool DlgNodeInstanceSequence::Evaluate(const DlgStatePropKeyOwner* owner, DlgContext& context)
{
    // A finished sequence counts as not visible, whatever its own conditions say.
    return !mbFinished && DlgNodeInstance::Evaluate(owner, context);
}

int DlgNodeInstanceSequence::Update()
{
    if (!GatedPrologue())
        return eEndsRun;
    // The organizer runs the chosen chain in the nested executor, with ChooseNext as its source of
    // elements.
    return DlgNodeInstanceOrganizer::Update(*this);
}

Ptr<DlgNodeInstance> DlgNodeInstanceSequence::GetActiveNodeInstance()
{
    // Without exactly one nested run there is no single node to report as active.
    if (GetNestedExecutor().GetRunningCount() != 1)
        return Ptr<DlgNodeInstance>();
    return GetNestedActiveNodeInstance();
}

DlgInstance* DlgNodeInstanceSequence::GetActiveSubInstance()
{
    return GetNestedExecutor().GetRunningCount() == 1 ? GetNestedInstance() : nullptr;
}

void DlgNodeInstanceSequence::Stop()
{
    // The nested chain is stopped first, so that nothing in it plays on after the sequence has
    // finished.
    GetNestedExecutor().StopAll();
    Finish();
}
