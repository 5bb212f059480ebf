#pragma once

#include <cstdint>

#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "dlg/rules/Rule.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"

class DlgChild;
class DlgContext;
class DlgNode;
template <class T>
class Ptr;

// The node categories a visibility test looks at downstream (0: none) and
// how many nodes it may evaluate. Node type t has the bit 1 << (t - 1).
struct DlgDownstreamVisibilityConditions {
    Flags mNodeTypeFlags;
    int32_t mMaxNumNodeEvals = -999;

    // The bit of a node type id (1 to 17); 0 for any other.
    static uint32_t NodeTypeBit(int typeId);
    bool HasNodeType(int typeId) const { return (mNodeTypeFlags.mFlags & NodeTypeBit(typeId)) != 0; }
    void SetNodeType(int typeId, bool on);
    void AddNodeTypeFlags(uint32_t flags) { mNodeTypeFlags.Set(flags); }
    // Whether an evaluation run from the child's chain (or, without one,
    // from the node's next link) reaches a node of one of the types, within
    // the budget, which comes back spent. Held without any type.
    bool Evaluate(const Ptr<DlgContext>& context, int& budget, DlgNode* node, DlgChild* child) const;

    static const char* GetMetaTypeName() { return "DlgDownstreamVisibilityConditions"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// What decides whether a node or a child is visible to a running dialog: an
// optional rule (owned, made on first request), a script text, a downstream
// test and whether the object stays hidden once it has died off. Writing never
// changes the object: an empty rule is left out of the stored form but kept.
class DlgVisibilityConditions : public WeakPointerID {
public:
    enum : uint32_t { eHasRule = 0x1 };

    DlgVisibilityConditions() = default;
    DlgVisibilityConditions(const DlgVisibilityConditions& other) : WeakPointerID() { CopyFrom(other); }
    DlgVisibilityConditions& operator=(const DlgVisibilityConditions& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~DlgVisibilityConditions() override;

    // Whether the rule bit is set; with nonEmptyOnly, also that the rule exists
    // and is not empty.
    bool HasRule(bool nonEmptyOnly) const;
    // The rule, made on first request: bound to the game-logic set, flags 5.
    Rule* GetRule();
    void DeleteRule();
    // Becomes a copy of the other (the rule copied, not shared).
    void CopyFrom(const DlgVisibilityConditions& other);
    // Takes the other's non-empty rule, its dies-off when set (never clears
    // it), its script text when not empty, and its downstream categories.
    void MergeFrom(const DlgVisibilityConditions& other);

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgVisibilityConditions"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Rule* mpRule = nullptr;
    Flags mFlags;
    DlgDownstreamVisibilityConditions mDownstreamVisCond;
    bool mbDiesOff = false;
    String mScriptVisCond;
};

// Base of nodes and children: their visibility conditions.
class DlgVisibilityConditionsOwner {
public:
    static const char* GetMetaTypeName() { return "DlgVisibilityConditionsOwner"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgVisibilityConditions mVisCond;
};
