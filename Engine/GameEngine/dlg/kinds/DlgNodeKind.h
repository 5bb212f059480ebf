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

// A kind's set-up with its base part (Base: DlgNode, DlgChild or
// DlgChildSet) as its first member.
template <class Kind, class Base>
MetaClassDescription* DescribeDlgBasePart(MetaClassDescription* description, MetaMemberDescription* member,
                                          const char* name)
{
    DescribeDlgKind<Kind>(description);
    description->AddMember(member, name, DlgBaseOffset<Kind, Base>(), eMetaMember_BaseClass,
                           &::GetMetaClassDescription<Base>);
    return description;
}

// A node kind stored with its node part first; the caller adds the kind's
// own members after it.
template <class Kind>
MetaClassDescription* DescribeDlgNodeFirst(MetaClassDescription* description)
{
    static MetaMemberDescription sBase;
    return DescribeDlgBasePart<Kind, DlgNode>(description, &sBase, "Baseclass_DlgNode");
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
        return DescribeDlgBasePart<Set, DlgChildSet>(description, &sBase, "Baseclass_DlgChildSet");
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
