/*
 * Builds one run-time instance for each condition that yields one, placed directly in slots, and
 * walks those instances to evaluate, pause, resume or search them. The constructor settles once
 * whether the slots are the inline array or a pooled block. From then on mCount marks how many
 * slots hold a live object, and both the walks and the cleanup rely on it.
 */
#include "dlg/runtime/DlgConditionSetInstance.h"

#include "core/console/ConsoleBase.h"
#include "dlg/conditions/DlgConditionSet.h"

DlgConditionSetInstance::DlgConditionSetInstance(DlgConditionSet* set)
{
    const int wanted = set ? set->GetNumConditions() : 0;
    // Three conditions still fit inline; four take a block of four slots, sized for the whole set
    // because the slots do not grow later.
    if (wanted > kInlineSlots) {
        mpSlots = static_cast<DlgConditionInstanceSlot*>(
            DlgPooled::operator new(size_t(wanted) * sizeof(DlgConditionInstanceSlot)));
        mCapacity = wanted;
    }
    try {
        for (int i = 0; i < wanted; ++i) {
            DlgCondition* condition = set->GetCondition(i);
            DlgConditionInstance* instance = condition ? condition->CreateInstanceIn(mpSlots[mCount]) : nullptr;
            // The slot is reused by the next condition, so the instances stay packed: when the
            // second of three yields none, the third lands in slot 1.
            if (!instance)
                continue;
            // Counted before it is activated, so that DestroyAll also destroys this instance if
            // SetActive throws.
            ++mCount;
            instance->SetActive(true);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the instances and the block have
        // to be released here.
        DestroyAll();
        throw;
    }
}

DlgConditionSetInstance::~DlgConditionSetInstance()
{
    DestroyAll();
}

void DlgConditionSetInstance::DestroyAll()
{
    for (int i = 0; i < mCount; ++i)
        At(i)->~DlgConditionInstance();
    mCount = 0;
    if (mpSlots != mInline)
        DlgPooled::operator delete(mpSlots, size_t(mCapacity) * sizeof(DlgConditionInstanceSlot));
    // Back to the empty inline state, so another call finds nothing to destroy or free.
    mpSlots = mInline;
    mCapacity = kInlineSlots;
}

bool DlgConditionSetInstance::Evaluate(const Ptr<DlgContext>& context)
{
    for (int i = 0; i < mCount; ++i)
        if (!At(i)->Evaluate(context))
            return false;
    return true;
}

bool DlgConditionSetInstance::GetInputInstance(int& outId) const
{
    outId = UID::InvalidID();
    bool found = false;
    for (int i = 0; i < mCount; ++i) {
        const auto* input = dynamic_cast<const DlgConditionInstanceInput*>(At(i));
        if (!input)
            continue;
        if (outId != UID::InvalidID())
            ConsolePrintf(0, nullptr, "Warning, DlgConditionSetInstance has > 1 input instances...\n");
        outId = input->GetInputID();
        found = true;
    }
    return found;
}

void DlgConditionSetInstance::PauseConditions()
{
    for (int i = 0; i < mCount; ++i)
        At(i)->Pause();
}

void DlgConditionSetInstance::ResumeConditions()
{
    for (int i = 0; i < mCount; ++i)
        At(i)->Resume();
}
