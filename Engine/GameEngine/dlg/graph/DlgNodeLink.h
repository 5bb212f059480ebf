#pragma once

#include "dlg/ids/DlgObjIDOwner.h"

// A reference to another object of the same dialog: the owner's id is the
// target's id (the null id when unlinked). Renewing ids never rewrites a link.
class DlgNodeLink : public DlgObjIDOwner {
public:
    // Chain-context types a link may require.
    enum : int { eUnspecified = 1, eAction = 2, eData = 3 };

    DlgNodeLink() = default;
    DlgNodeLink(const DlgObjID& target, int requiredCCType) : DlgObjIDOwner(target), mRequiredCCType(requiredCCType) {}
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DlgNodeLink"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mRequiredCCType = eUnspecified;
};

// An object from which a chain of nodes starts.
class DlgChainHead : public DlgObjIDOwner {
public:
    // A null own id, renewed when renewId is set; the link unlinked.
    explicit DlgChainHead(bool renewId = false)
    {
        if (renewId)
            NewID();
    }
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DlgChainHead"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgNodeLink mLink;
};
