#pragma once

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/WeakPointer.h"
#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNodeLink.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/kinds/DlgClassInfo.h"
#include "dlg/localization/LanguageResProxy.h"
#include "dlg/props/DlgObjectPropsOwner.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgStatePropKeyOwner.h"
#include "meta/Flags.h"

// Base of every node kind. A node links back and forward by id (mPrev,
// mNext); kinds that own child sets register them in the child-set table,
// which only refers to them. Nodes are made, copied and deleted through
// their descriptions.
class DlgNode : public WeakPointerID,
                public DlgObjIDOwner,
                public DlgObjectPropsOwner,
                public DlgStatePropKeyOwner,
                public TaskOwner,
                public DlgVisibilityConditionsOwner {
public:
    // mFlags bit: mPrev names the child whose chain this node starts.
    enum : uint32_t { eFirstOfChildChain = 0x4 };
    // Class-flag bits of the kinds.
    enum : uint32_t { eClassAction = 0x1, eClassData = 0x4, eClassHasChildSets = 0x20 };

    explicit DlgNode(int chainContextType = DlgNodeLink::eUnspecified);
    // The same id, name, flags, chain type, links, task, property sets,
    // visibility and state keys. The child-set table starts empty: each
    // kind's copy registers its own copied sets, so a copy never refers to
    // the source's.
    DlgNode(const DlgNode& other);
    DlgNode& operator=(const DlgNode&) = delete;
    ~DlgNode() override;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return dynamic_cast<void*>(this); }

    // Settles an unspecified chain-context type from the kind's class flags,
    // then relinks the property-set parents.
    virtual void OnCreated();
    // Adds the node's text references; the count added.
    virtual int CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out);
    // The run-time instance of the node, initialised; null when none can be
    // made. The same for every kind: the run time makes the kind's class.
    virtual Ptr<DlgNodeInstance> CreateInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg);
    virtual Flags GetClassFlags() const = 0;
    // The kind's type id (1 to 17).
    virtual int GetType() const = 0;
    virtual Ptr<DlgNodeClassInfo> GetClassInfo() const = 0;
    // Appends the kind's child sets in the kind's order; the count.
    virtual int GetChildSets(DCArray<Ptr<DlgChildSet>>& out);
    virtual Ptr<DlgChildSet> GetPrimaryChildSet();
    void CollectParentProps(int kind, DlgParentProps& out) override;

    void RegisterChildSet(Symbol key, const Ptr<DlgChildSet>& set) { mChildSets[key] = set; }
    void UnregisterChildSet(Symbol key) { mChildSets.erase(key); }
    // The set holding the child, searched in key order; outKey gets its key
    // (0 when none) and outIndex the child's index (-1 when none).
    Ptr<DlgChildSet> FindChildSetContaining(const DlgObjID& childId, Symbol* outKey, int* outIndex) const;
    Ptr<DlgChildSet> FindChildSetHoldingClass(MetaClassDescription* childClass) const;
    Ptr<DlgChild> FindChildByName(Symbol name) const;
    int CollectChildIDs(DCArray<DlgObjID>& out, bool includeSelf) const;
    int CollectChildSets(Set<Ptr<DlgChildSet>>& out) const;
    bool CollectChildren(Set<Ptr<DlgChild>>& out) const;
    // The linked children's targets, then mNext's; the count appended.
    int CollectOutgoingIDs(DCArray<DlgObjID>& out);
    DlgObjID GetChildOwnerID() const;
    void SetChainContextType(int type);
    // Sets an unspecified type; otherwise whether the type is already it.
    bool TrySetChainContextType(int type);
    void SetName(Symbol name) { mName = name; }
    // Removes the node's state keys and execution count from the set.
    void ClearRuntimeState(PropertySet* runtimeProps)
    {
        DlgStatePropKeyOwner::ClearRuntimeState(GetID(), runtimeProps);
    }

    // The member-wise form, its result reduced to success or failure.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgNode"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgNodeLink mPrev;
    DlgNodeLink mNext;
    Map<Symbol, Ptr<DlgChildSet>> mChildSets;
    Symbol mName{uint64_t(0)};
    Flags mFlags;
    int32_t mChainContextTypeID = DlgNodeLink::eUnspecified;
};
