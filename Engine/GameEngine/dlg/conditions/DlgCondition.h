#pragma once

#include "core/object/WeakPointer.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/rules/Rule.h"
#include "dlg/runtime/DlgConditionInstance.h"
#include "resource/Ptr.h"

// One test of a condition set. Conditions are made, copied and deleted
// through their descriptions (ReadTypedValue, CopyDlgObject,
// DeleteDlgObject); a condition hands its run-time instance a weak pointer
// to itself, never a counted one.
class DlgCondition : public WeakPointerID, public DlgObjIDOwner {
public:
    void* GetObjectAddress() override { return dynamic_cast<void*>(this); }
    MetaClassDescription* GetMetaClassDescription() const override;
    // The kind's run-time instance; null when none can be made.
    virtual std::unique_ptr<DlgConditionInstance> CreateInstance() = 0;
    // The same instance made in the slot (ConstructDlgConditionInstance).
    virtual DlgConditionInstance* CreateInstanceIn(DlgConditionInstanceSlot& slot) = 0;

    static const char* GetMetaTypeName() { return "DlgCondition"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// Met while the rule holds on the game-logic set.
class DlgConditionRule : public DlgCondition {
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    std::unique_ptr<DlgConditionInstance> CreateInstance() override;
    DlgConditionInstance* CreateInstanceIn(DlgConditionInstanceSlot& slot) override;

    static const char* GetMetaTypeName() { return "DlgConditionRule"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Rule mRule;
};

// Met once mSeconds have passed, or never (eIndefinitely).
class DlgConditionTime : public DlgCondition {
public:
    enum DurationClass : int { eTimed = 1, eIndefinitely = 2 };

    MetaClassDescription* GetMetaClassDescription() const override;
    std::unique_ptr<DlgConditionInstance> CreateInstance() override;
    DlgConditionInstance* CreateInstanceIn(DlgConditionInstanceSlot& slot) override;

    static const char* GetMetaTypeName() { return "DlgConditionTime"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    float mSeconds = 1.0f;
    int mDurationClass = eTimed;
};

// Met on an input event.
class DlgConditionInput : public DlgCondition {
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    std::unique_ptr<DlgConditionInstance> CreateInstance() override;
    DlgConditionInstance* CreateInstanceIn(DlgConditionInstanceSlot& slot) override;

    static const char* GetMetaTypeName() { return "DlgConditionInput"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
