#pragma once

#include "containers/DCArray.h"
#include "core/text/DlgObjID.h"
#include "dlg/conditions/DlgCondition.h"
#include "meta/GetMetaClassDescription.h"

// A list of conditions of any kind, which the set owns. Stored as a count and
// one typed value per condition; reading replaces what the set held.
class DlgConditionSet {
public:
    DlgConditionSet() = default;
    // Copies every condition through its description; nothing is shared.
    DlgConditionSet(const DlgConditionSet& other);
    DlgConditionSet& operator=(const DlgConditionSet& other);
    virtual ~DlgConditionSet();
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress() { return this; }

    // Deletes every condition.
    void Clear();
    // Takes ownership of the condition.
    void AddCondition(DlgCondition* condition);
    // The first condition with that id, or null.
    Ptr<DlgCondition> FindCondition(const DlgObjID& id) const;
    int GetNumConditions() const { return mConditions.GetSize(); }
    DlgCondition* GetCondition(int index) const { return mConditions[index].get(); }

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgConditionSet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<Ptr<DlgCondition>> mConditions;
};
