#include "dlg/runtime/DlgConditionInstance.h"

Ptr<DlgConditionInstance> CreateDlgConditionInstance(DlgConditionInstance::Kind, WeakPointer<DlgCondition> condition)
{
    condition.reset();
    return Ptr<DlgConditionInstance>();
}
