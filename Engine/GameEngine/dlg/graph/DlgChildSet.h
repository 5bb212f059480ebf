#pragma once

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgObjectSerial.h"

// An ordered list of children, which the set owns. Each child-set kind names
// the child class it holds. A copy copies the children through their
// descriptions, so no two sets ever share (and delete) one child.
class DlgChildSet {
public:
    DlgChildSet() = default;
    DlgChildSet(const DlgChildSet& other);
    DlgChildSet& operator=(const DlgChildSet& other);
    virtual ~DlgChildSet();
    virtual MetaClassDescription* GetChildMetaClassDescription() const = 0;
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectAddress() { return dynamic_cast<void*>(this); }

    int GetNumChildren() const { return mChildren.GetSize(); }
    Ptr<DlgChild> GetChild(int index) const;
    // Takes ownership of the child.
    void AddChild(DlgChild* child);
    // The first child with that own id; outIndex gets its index, or -1.
    Ptr<DlgChild> FindChild(const DlgObjID& id, int* outIndex) const;
    // The first child whose link leads to the node.
    Ptr<DlgChild> FindChildLinkingTo(const DlgObjID& nodeId) const;
    // Appends (inserts) every child's own id in list order; the child count.
    int CollectChildIDs(DCArray<DlgObjID>& out) const;
    int CollectChildIDs(Set<DlgObjID, DlgObjIDLess>& out) const;
    // Deletes every child.
    void Clear();

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ResetDlgObjIDs(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgChildSet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<Ptr<DlgChild>> mChildren;
    DlgObjectSerial mSerial;
};

// Sets of child sets order by serial, not by address.
template <>
struct std::less<Ptr<DlgChildSet>> {
    bool operator()(const Ptr<DlgChildSet>& a, const Ptr<DlgChildSet>& b) const
    {
        return (a ? a->mSerial.Get() : 0) < (b ? b->mSerial.Get() : 0);
    }
};
