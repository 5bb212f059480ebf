#include "dlg/runtime/DlgConditionInstance.h"

#include "dlg/conditions/DlgCondition.h"
#include "dlg/runtime/DlgConditionInstanceTime.h"
#include "dlg/runtime/DlgInputRegister.h"
#include "dlg/seams/DlgServicesSeam.h"

namespace {

// Main thread only, like every dialog run.
DlgInputRegister& InputRegister()
{
    static DlgInputRegister sRegister;
    return sRegister;
}

} // namespace

DlgCondition* DlgConditionInstance::GetCondition() const
{
    return mCondition.get();
}

bool DlgConditionInstanceRule::Evaluate(const Ptr<DlgContext>&)
{
    auto* condition = dynamic_cast<DlgConditionRule*>(mCondition.get());
    return condition && DlgServicesSeam::Get().RuleTestConditions(condition->mRule);
}

UID::Generator& DlgConditionInstanceInput::GetIds()
{
    static UID::Generator sIds;
    return sIds;
}

DlgConditionInstanceInput::DlgConditionInstanceInput(WeakPointer<DlgCondition> condition)
    : DlgConditionInstance(std::move(condition)), UID::Owner(GetIds())
{
    InputRegister().Insert(miUniqueID);
}

DlgConditionInstanceInput::~DlgConditionInstanceInput()
{
    InputRegister().Erase(miUniqueID);
}

bool DlgConditionInstanceInput::Evaluate(const Ptr<DlgContext>&)
{
    return mbActive && GetInputValue(miUniqueID);
}

void DlgConditionInstanceInput::SetInputValue(int id, bool value)
{
    if (bool* flag = InputRegister().Find(id))
        *flag = value;
}

bool DlgConditionInstanceInput::GetInputValue(int id)
{
    const bool* flag = InputRegister().Find(id);
    return flag && *flag;
}

bool DlgConditionInstanceInput::IsRegistered(int id)
{
    return InputRegister().Find(id) != nullptr;
}

int DlgConditionInstanceInput::GetRegisteredCount()
{
    return InputRegister().GetCount();
}

std::unique_ptr<DlgConditionInstance> CreateDlgConditionInstance(DlgConditionInstance::Kind kind,
                                                                 WeakPointer<DlgCondition> condition)
{
    switch (kind) {
    case DlgConditionInstance::eRule: return std::make_unique<DlgConditionInstanceRule>(std::move(condition));
    case DlgConditionInstance::eTime: return std::make_unique<DlgConditionInstanceTime>(std::move(condition));
    case DlgConditionInstance::eInput: return std::make_unique<DlgConditionInstanceInput>(std::move(condition));
    }
    return nullptr;
}
