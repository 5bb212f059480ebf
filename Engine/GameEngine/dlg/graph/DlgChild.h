#pragma once

#include <functional>

#include "core/text/Symbol.h"
#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/graph/DlgNodeLink.h"
#include "dlg/graph/DlgObjectSerial.h"
#include "dlg/kinds/DlgClassInfo.h"
#include "dlg/props/DlgObjectPropsOwner.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgStatePropKeyOwner.h"
#include "resource/Ptr.h"

// An element of a child set (a choice, a case, a sequence element, a folder
// entry): the head of a chain of its own. Child kinds derive from it; they
// are made, copied and deleted through their descriptions.
class DlgChild : public DlgChainHead,
                 public DlgObjectPropsOwner,
                 public DlgStatePropKeyOwner,
                 public DlgVisibilityConditionsOwner {
public:
    DlgChild() = default;
    // The same id, link, name, property sets, visibility and state keys.
    DlgChild(const DlgChild& other);
    DlgChild& operator=(const DlgChild&) = delete;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return dynamic_cast<void*>(this); }
    // Renews the id when asked, then relinks the property-set parents.
    virtual void OnCreated(bool renewId);
    // The child kind's type id (100 to 107).
    virtual int GetType() const = 0;
    virtual Ptr<DlgChildClassInfo> GetClassInfo() const = 0;
    // The run-time instance of the child (id childId) of the owning node,
    // with the child's visit recorded; null when none can be made.
    virtual Ptr<DlgChildInstance> CreateInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, DlgNode* owner,
                                                 const DlgObjID& childId);
    virtual String GetTextLabel() const = 0;
    void CollectParentProps(int kind, DlgParentProps& out) override;
    // Removes the child's state keys and execution count from the set.
    void ClearRuntimeState(PropertySet* runtimeProps)
    {
        DlgStatePropKeyOwner::ClearRuntimeState(GetID(), runtimeProps);
    }

    static const char* GetMetaTypeName() { return "DlgChild"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Symbol mName{uint64_t(0)};
    DlgObjectSerial mSerial;
};

// Sets of children order by serial, not by address.
template <>
struct std::less<Ptr<DlgChild>> {
    bool operator()(const Ptr<DlgChild>& a, const Ptr<DlgChild>& b) const
    {
        return (a ? a->mSerial.Get() : 0) < (b ? b->mSerial.Get() : 0);
    }
};
