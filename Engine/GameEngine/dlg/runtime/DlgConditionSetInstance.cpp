#include "dlg/runtime/DlgConditionSetInstance.h"

#include "core/console/ConsoleBase.h"
#include "dlg/conditions/DlgConditionSet.h"

DlgConditionSetInstance::DlgConditionSetInstance(DlgConditionSet* set)
{
    if (!set)
        return;
    for (int i = 0; i < set->GetNumConditions(); ++i) {
        DlgCondition* condition = set->GetCondition(i);
        std::unique_ptr<DlgConditionInstance> instance = condition ? condition->CreateInstance() : nullptr;
        if (!instance)
            continue;
        instance->SetActive(true);
        mConditionInstances.push_back(std::move(instance));
    }
}

DlgConditionSetInstance::~DlgConditionSetInstance() = default;

bool DlgConditionSetInstance::Evaluate(const Ptr<DlgContext>& context)
{
    for (const std::unique_ptr<DlgConditionInstance>& condition : mConditionInstances)
        if (!condition->Evaluate(context))
            return false;
    return true;
}

bool DlgConditionSetInstance::GetInputInstance(int& outId) const
{
    outId = UID::InvalidID();
    bool found = false;
    for (const std::unique_ptr<DlgConditionInstance>& condition : mConditionInstances) {
        const auto* input = dynamic_cast<const DlgConditionInstanceInput*>(condition.get());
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
    for (const std::unique_ptr<DlgConditionInstance>& condition : mConditionInstances)
        condition->Pause();
}

void DlgConditionSetInstance::ResumeConditions()
{
    for (const std::unique_ptr<DlgConditionInstance>& condition : mConditionInstances)
        condition->Resume();
}
