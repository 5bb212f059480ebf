#pragma once

#include "core/object/WeakPointer.h"
#include "resource/Ptr.h"

class DlgCondition;

// The run-time instance of one condition (rule, time or input), held by the
// running dialog.
class DlgConditionInstance {
public:
    enum Kind { eRule, eTime, eInput };
    virtual ~DlgConditionInstance() = default;
};

// Makes the instance of a condition of that kind, watching the condition
// through the weak pointer. The run time's instances are not built yet: this
// stand-in makes none and lets go of the pointer (docs/stand-ins.md).
Ptr<DlgConditionInstance> CreateDlgConditionInstance(DlgConditionInstance::Kind kind,
                                                     WeakPointer<DlgCondition> condition);
