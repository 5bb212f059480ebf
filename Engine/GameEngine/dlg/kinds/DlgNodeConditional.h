/*
 * Declares the Conditional node, the case class that is its child, and the set that holds the
 * cases. The node owns the set as a member and gives it out by pointer, both as its primary set
 * and in its list of child sets.
 */
#pragma once

#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/kinds/DlgNodeKind.h"

// One branch of a Conditional node: its visibility conditions decide.
class DlgConditionalCase : public DlgChildKind<DlgConditionalCase> {
public:
    static constexpr int kType = 104;
    // Equals DlgNodeConditional::kType, the kind of node that owns cases; the two must change
    // together.
    static constexpr int kOwnerKind = 2;
    static constexpr const char* kRegistryName = "Case";
    static constexpr const char* kTextLabel = "Case:";

    static const char* GetMetaTypeName() { return "DlgConditionalCase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

class DlgChildSetConditionalCase : public DlgChildSetOf<DlgChildSetConditionalCase, DlgConditionalCase> {
public:
    static const char* GetMetaTypeName() { return "DlgChildSetConditionalCase"; }
};

// Branches to the case whose conditions hold, in the cases' order.
class DlgNodeConditional : public DlgNodeKind<DlgNodeConditional> {
public:
    static constexpr int kType = 2;
    static constexpr uint32_t kClassFlags = 0x62;
    static constexpr const char* kDisplayName = "Conditional";

    DlgNodeConditional();
    // Written out because the copy has to register its own mCases, which a defaulted copy
    // constructor would not do.
    DlgNodeConditional(const DlgNodeConditional& other);

    int GetChildSets(DCArray<Ptr<DlgChildSet>>& out) override;
    // Points at the member itself, so changes made through it change this node's cases.
    Ptr<DlgChildSet> GetPrimaryChildSet() override { return Ptr<DlgChildSet>(&mCases); }

    static const char* GetMetaTypeName() { return "DlgNodeConditional"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgChildSetConditionalCase mCases;
};
