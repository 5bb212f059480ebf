#pragma once

#include "dlg/conditions/DlgCondition.h"

namespace dlg_test {

// A condition made through its description, as condition sets delete them.
template <class T>
T* NewCondition()
{
    return static_cast<T*>(GetMetaClassDescription<T>()->New());
}

} // namespace dlg_test
