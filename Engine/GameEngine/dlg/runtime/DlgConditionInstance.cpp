#include "dlg/runtime/DlgConditionInstance.h"

#include <map>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/runtime/DlgConditionInstanceTime.h"
#include "dlg/seams/DlgServicesSeam.h"

namespace {

// Main thread only, like every dialog run.
std::map<int, bool>& InputRegister()
{
    static std::map<int, bool> sRegister;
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
    InputRegister()[miUniqueID] = false;
}

DlgConditionInstanceInput::~DlgConditionInstanceInput()
{
    InputRegister().erase(miUniqueID);
}

bool DlgConditionInstanceInput::Evaluate(const Ptr<DlgContext>&)
{
    return mbActive && GetInputValue(miUniqueID);
}

void DlgConditionInstanceInput::SetInputValue(int id, bool value)
{
    const auto found = InputRegister().find(id);
    if (found != InputRegister().end())
        found->second = value;
}

bool DlgConditionInstanceInput::GetInputValue(int id)
{
    const auto found = InputRegister().find(id);
    return found != InputRegister().end() && found->second;
}

bool DlgConditionInstanceInput::IsRegistered(int id)
{
    return InputRegister().count(id) != 0;
}

int DlgConditionInstanceInput::GetRegisteredCount()
{
    return int(InputRegister().size());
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
