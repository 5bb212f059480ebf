#pragma once

#include "containers/DCArray.h"
#include "dlg/props/DlgObjectProps.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// The parent sets an object's user or production properties inherit from,
// in the order the settings' groups give them, each once.
using DlgParentProps = DCArray<Handle<PropertySet>>;

// Base of nodes and children: their property sets, whose user and
// production sets inherit from the settings' groups that select the object.
class DlgObjectPropsOwner {
public:
    DlgObjectPropsOwner() = default;
    DlgObjectPropsOwner(const DlgObjectPropsOwner&) = default;
    DlgObjectPropsOwner& operator=(const DlgObjectPropsOwner&) = default;
    virtual ~DlgObjectPropsOwner() = default;
    // Appends the parents of the kind's set that the settings give this object.
    virtual void CollectParentProps(int kind, DlgParentProps& out) = 0;

    // The kind's set leaves its parents and takes the collected ones; a set is
    // made only when there is a parent to add.
    void RelinkParents(int kind);
    // User, then production.
    void RelinkAllParents();
    void CopyProps(const DlgObjectPropsOwner& other, bool clearFirst)
    {
        mDlgObjectProps.CopyFrom(other.mDlgObjectProps, clearFirst);
    }

    // The member-wise form; a read relinks the parents at once.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgObjectPropsOwner"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgObjectProps mDlgObjectProps;
};
