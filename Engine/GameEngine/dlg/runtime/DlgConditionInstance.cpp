/*
 * Evaluates rule and input conditions and makes the instances of all three kinds, either on the
 * heap or inside a caller's slot. An input instance enters its id in one shared register when
 * built and removes it when destroyed; scripts set the flag through the static methods and
 * Evaluate reads it back. A rule instance passes its condition's rule to the game services.
 */
#include "dlg/runtime/DlgConditionInstance.h"

#include <new>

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

// The cast gives null for a condition of another kind or one already gone, and Get then keeps
// returning null.
template <class T>
DlgConditionOfKind<T>::DlgConditionOfKind(const WeakPointer<DlgCondition>& condition)
    : mpTyped(dynamic_cast<T*>(condition.get()))
{
}

// The header only declares the constructor, so other source files link against these two
// instantiations.
template class DlgConditionOfKind<DlgConditionRule>;
template class DlgConditionOfKind<DlgConditionTime>;

// mRule is built from the member mCondition, as the parameter has already been moved from.
DlgConditionInstanceRule::DlgConditionInstanceRule(WeakPointer<DlgCondition> condition)
    : DlgConditionInstance(std::move(condition)), mRule(mCondition)
{
}

bool DlgConditionInstanceRule::Evaluate(const Ptr<DlgContext>&)
{
    DlgConditionRule* condition = mRule.Get(mCondition);
    return condition && DlgServicesSeam::Get().RuleTestConditions(condition->mRule);
}

UID::Generator& DlgConditionInstanceInput::GetIds()
{
    static UID::Generator sIds;
    return sIds;
}

// Both bases are complete before the body runs, so miUniqueID can be registered here.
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
    // Reading does not clear the flag: one set while the instance is inactive counts once it is
    // active.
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

// A kind outside the enum gives null.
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

namespace {

template <class T>
DlgConditionInstance* ConstructIn(DlgConditionInstanceSlot& slot, WeakPointer<DlgCondition> condition)
{
    // A kind that outgrows the 48 bytes or needs stricter alignment stops the build here instead
    // of overrunning the slot.
    static_assert(sizeof(T) <= DlgConditionInstanceSlot::kBytes && alignof(T) <= alignof(DlgConditionInstanceSlot));
    // The instance base first: the set finds each instance at its slot's start.
    T* made = new (slot.mBytes) T(std::move(condition));
    DlgConditionInstance* base = made;
    // If the base does not sit at offset 0, the object is destroyed at once and null returned, so
    // the caller has nothing to clean up in the slot.
    if (static_cast<void*>(base) != static_cast<void*>(slot.mBytes)) {
        base->~DlgConditionInstance();
        return nullptr;
    }
    return base;
}

} // namespace

// On null the slot holds no live object and must not be destroyed as one.
DlgConditionInstance* ConstructDlgConditionInstance(DlgConditionInstance::Kind kind,
                                                    WeakPointer<DlgCondition> condition, DlgConditionInstanceSlot& slot)
{
    switch (kind) {
    case DlgConditionInstance::eRule: return ConstructIn<DlgConditionInstanceRule>(slot, std::move(condition));
    case DlgConditionInstance::eTime: return ConstructIn<DlgConditionInstanceTime>(slot, std::move(condition));
    case DlgConditionInstance::eInput: return ConstructIn<DlgConditionInstanceInput>(slot, std::move(condition));
    }
    return nullptr;
}
