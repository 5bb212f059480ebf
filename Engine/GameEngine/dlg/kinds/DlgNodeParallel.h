/*
 * Declares a node that holds its child elements in an embedded set, with criteria beside it. The
 * nested element and set classes get their virtual answers from the DlgChildKind and DlgChildSetOf
 * templates, which read the constants and type names given here. The same set is reached as the
 * primary child set and through GetChildSets.
 */
#pragma once

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/kinds/DlgNodeSequence.h"

// Runs the chains of its elements at the same time.
class DlgNodeParallel : public DlgNodeKind<DlgNodeParallel> {
public:
    static constexpr int kType = 16;
    static constexpr uint32_t kClassFlags = 0x62;
    static constexpr const char* kDisplayName = "Parallel";

    class PElement : public DlgChildKind<PElement> {
    public:
        static constexpr int kType = 107;
        // Ties the element to the type id of the node that holds it, here 16.
        static constexpr int kOwnerKind = DlgNodeParallel::kType;
        static constexpr const char* kRegistryName = "PElement";
        // The sequence element's label.
        static constexpr const char* kTextLabel = DlgNodeSequence::Element::kTextLabel;

        static const char* GetMetaTypeName() { return "DlgNodeParallel::PElement"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    class DlgChildSetElement : public DlgChildSetOf<DlgChildSetElement, PElement> {
    public:
        static const char* GetMetaTypeName() { return "DlgNodeParallel::DlgChildSetElement"; }
    };

    DlgNodeParallel();
    // Written out so that the copy registers its own set. A new member must join its initializer
    // list, or copies get that member's default.
    DlgNodeParallel(const DlgNodeParallel& other);

    int GetChildSets(DCArray<Ptr<DlgChildSet>>& out) override;
    Ptr<DlgChildSet> GetPrimaryChildSet() override { return Ptr<DlgChildSet>(&mPElements); }

    static const char* GetMetaTypeName() { return "DlgNodeParallel"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgChildSetElement mPElements;
    // Which elements take part.
    DlgNodeCriteria mElemUseCriteria;
};
