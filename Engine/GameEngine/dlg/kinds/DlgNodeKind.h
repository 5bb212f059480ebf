#pragma once

#include "dlg/graph/DlgNode.h"
#include "dlg/ids/DlgDescribe.h"
#include "dlg/kinds/DlgClassInfo.h"

// What the descriptions of every node, child and child-set kind share: the
// dialog types' class flag and a lifecycle through the virtual destructor.
template <class Kind>
void DescribeDlgKind(MetaClassDescription* description)
{
    description->mFlags |= 0x8;
    description->mLifecycle = &MetaLifecyclePolymorphic<Kind>::kTable;
}

// A kind's set-up with its "Baseclass_DlgNode" (or "Baseclass_DlgChild")
// member first.
template <class Kind>
MetaClassDescription* DescribeDlgNodePart(MetaClassDescription* description, MetaMemberDescription* base)
{
    DescribeDlgKind<Kind>(description);
    description->AddMember(base, "Baseclass_DlgNode", DlgBaseOffset<Kind, DlgNode>(), eMetaMember_BaseClass,
                           &::GetMetaClassDescription<DlgNode>);
    return description;
}

template <class Kind>
MetaClassDescription* DescribeDlgChildPart(MetaClassDescription* description, MetaMemberDescription* base)
{
    DescribeDlgKind<Kind>(description);
    description->AddMember(base, "Baseclass_DlgChild", DlgBaseOffset<Kind, DlgChild>(), eMetaMember_BaseClass,
                           &::GetMetaClassDescription<DlgChild>);
    return description;
}

// The factory of node kind Kind.
template <class Kind>
class DlgNodeFactoryOf : public DlgNodeFactory {
public:
    Ptr<DlgNode> CreateNode() const override
    {
        Kind* node = static_cast<Kind*>(::GetMetaClassDescription<Kind>()->New());
        if (!node)
            return Ptr<DlgNode>();
        node->OnCreated();
        return Ptr<DlgNode>(node);
    }
    static DlgNodeFactoryOf& Get()
    {
        static DlgNodeFactoryOf sFactory;
        return sFactory;
    }
};

// What every node kind answers from its constants: Kind names its type id
// (kType), class-flags word (kClassFlags) and display name (kDisplayName).
template <class Kind>
class DlgNodeKind : public DlgNode {
public:
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Kind>(); }
    Flags GetClassFlags() const override { return Flags(Kind::kClassFlags); }
    int GetType() const override { return Kind::kType; }
    Ptr<DlgNodeClassInfo> GetClassInfo() const override { return Ptr<DlgNodeClassInfo>(&ClassInfo()); }

    // Built on first request; the prototype lives as long as the process.
    static DlgNodeClassInfo& ClassInfo()
    {
        static DlgNodeClassInfo sInfo{Symbol(Kind::kDisplayName), Kind::kType, Flags(Kind::kClassFlags),
                                      &DlgNodeFactoryOf<Kind>::Get(),
                                      static_cast<Kind*>(::GetMetaClassDescription<Kind>()->New())};
        return sInfo;
    }
};

// The child-set kind Set holding children of class Child: Set names its own
// type (GetMetaTypeName).
template <class Set, class Child>
class DlgChildSetOf : public DlgChildSet {
public:
    MetaClassDescription* GetChildMetaClassDescription() const override { return ::GetMetaClassDescription<Child>(); }
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Set>(); }

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        static MetaMemberDescription sBase;
        DescribeDlgKind<Set>(description);
        description->AddMember(&sBase, "Baseclass_DlgChildSet", DlgBaseOffset<Set, DlgChildSet>(),
                               eMetaMember_BaseClass, &::GetMetaClassDescription<DlgChildSet>);
        return description;
    }
};

// What every child kind answers from its constants: Kind names its type id
// (kType), registry name (kRegistryName), text label (kTextLabel) and the
// type id of the node kind holding it (kOwnerKind).
template <class Kind>
class DlgChildKind : public DlgChild {
public:
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Kind>(); }
    int GetType() const override { return Kind::kType; }
    String GetTextLabel() const override { return String(Kind::kTextLabel); }
    Ptr<DlgChildClassInfo> GetClassInfo() const override { return Ptr<DlgChildClassInfo>(&ClassInfo()); }

    static DlgChildClassInfo& ClassInfo()
    {
        static DlgChildClassInfo sInfo{static_cast<Kind*>(::GetMetaClassDescription<Kind>()->New()),
                                       Symbol(Kind::kRegistryName), Kind::kType, Kind::kOwnerKind};
        return sInfo;
    }
};
