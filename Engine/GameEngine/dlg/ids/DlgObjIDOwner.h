#pragma once

#include "core/text/DlgObjID.h"
#include "dlg/ids/DlgObjIDType.h"
#include "meta/GetMetaClassDescription.h"

// Base of every dialog object that has an id. Derived classes list it as
// their member "Baseclass_DlgObjIDOwner"; operation 31 renews the id and then
// the ids of every member.
class DlgObjIDOwner {
public:
    DlgObjIDOwner() = default;
    explicit DlgObjIDOwner(const DlgObjID& id) : mDlgObjID(id) {}
    virtual ~DlgObjIDOwner() = default;
    // The description of the most derived class and the address of the whole
    // object (the owner part may sit at an offset inside it).
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress();

    DlgObjID& GetID() { return mDlgObjID; }
    const DlgObjID& GetID() const { return mDlgObjID; }
    void NewID() { mDlgObjID.NewID(); }

    static const char* GetMetaTypeName() { return "DlgObjIDOwner"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgObjID mDlgObjID;
};

// Operation 31 on an id owner: a new id for the owner, then operation 31 on
// every member (this routine for members whose type has none).
MetaOpResult MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                          MetaMemberDescription* pContextDescription, void* pUserData);
