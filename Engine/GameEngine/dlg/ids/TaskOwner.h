#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"

// Base of Dlg, DlgFolder and DlgNode: a task number. Derived classes list it
// as their member "Baseclass_TaskOwner".
class TaskOwner {
public:
    TaskOwner() = default;
    TaskOwner(const TaskOwner&) = default;
    TaskOwner& operator=(const TaskOwner& other)
    {
        mTaskID = other.mTaskID;
        return *this;
    }
    virtual ~TaskOwner() = default;
    // No class answers true.
    virtual bool IsTaskQuery() const { return false; }
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress();

    static const char* GetMetaTypeName() { return "TaskOwner"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    uint32_t mTaskID = 0;
};
