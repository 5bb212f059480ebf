#pragma once

#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/kinds/DlgNodeKind.h"

// A choice offered to the player: a child that is also the set of conditions
// that must hold (with its visibility) for it to be offered. Stored as its
// child part, then its conditions.
class DlgChoice : public DlgConditionSet, public DlgChildKind<DlgChoice> {
public:
    static constexpr int kType = 100;
    static constexpr int kOwnerKind = 1;
    static constexpr const char* kRegistryName = "Choice";
    static constexpr const char* kTextLabel = "Choice:";

    using DlgChildKind<DlgChoice>::GetMetaClassDescription;
    void* GetObjectAddress() override { return this; }

    static const char* GetMetaTypeName() { return "DlgChoice"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The heads of the chains that run before and after the choice.
class DlgChoicesChildPre : public DlgChildKind<DlgChoicesChildPre> {
public:
    static constexpr int kType = 101;
    static constexpr int kOwnerKind = 1;
    static constexpr const char* kRegistryName = "Pre-Choice";
    static constexpr const char* kTextLabel = "Pre Choice:";

    static const char* GetMetaTypeName() { return "DlgChoicesChildPre"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

class DlgChoicesChildPost : public DlgChildKind<DlgChoicesChildPost> {
public:
    static constexpr int kType = 102;
    static constexpr int kOwnerKind = 1;
    static constexpr const char* kRegistryName = "Post-Choice";
    static constexpr const char* kTextLabel = "Post Choice:";

    static const char* GetMetaTypeName() { return "DlgChoicesChildPost"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

class DlgChildSetChoice : public DlgChildSetOf<DlgChildSetChoice, DlgChoice> {
public:
    static const char* GetMetaTypeName() { return "DlgChildSetChoice"; }
};

class DlgChildSetChoicesChildPre : public DlgChildSetOf<DlgChildSetChoicesChildPre, DlgChoicesChildPre> {
public:
    static const char* GetMetaTypeName() { return "DlgChildSetChoicesChildPre"; }
};

class DlgChildSetChoicesChildPost : public DlgChildSetOf<DlgChildSetChoicesChildPost, DlgChoicesChildPost> {
public:
    static const char* GetMetaTypeName() { return "DlgChildSetChoicesChildPost"; }
};

// Offers the player the choices; the pre- and post-choice sets head the
// chains around the one chosen.
class DlgNodeChoices : public DlgNodeKind<DlgNodeChoices> {
public:
    static constexpr int kType = 1;
    static constexpr uint32_t kClassFlags = 0x61;
    static constexpr const char* kDisplayName = "Choices";

    DlgNodeChoices();
    DlgNodeChoices(const DlgNodeChoices& other);

    // Pre-choices, choices, post-choices.
    int GetChildSets(DCArray<Ptr<DlgChildSet>>& out) override;
    Ptr<DlgChildSet> GetPrimaryChildSet() override { return Ptr<DlgChildSet>(&mChoices); }
    // The first child of the set, or null (also when it is of another class).
    DlgChoicesChildPre* GetPreChoice() const;
    DlgChoicesChildPost* GetPostChoice() const;

    static const char* GetMetaTypeName() { return "DlgNodeChoices"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DlgChildSetChoice mChoices;
    DlgChildSetChoicesChildPre mPreChoice;
    DlgChildSetChoicesChildPost mPostChoice;

private:
    void RegisterChildSets();
};
