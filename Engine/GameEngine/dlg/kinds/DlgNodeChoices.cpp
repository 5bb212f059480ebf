/*
 * Implements the Choices node and the meta descriptions of its three child classes. The node holds
 * its three child sets by value and registers each under a name when it is constructed or copied;
 * the getters then look only at the first child of the pre- or post-choice set.
 */
#include "dlg/kinds/DlgNodeChoices.h"

namespace {

// The count is checked first so that an empty set gives null without asking for child 0. The cast
// gives null for a child of another class.
template <class Child>
Child* FirstChildOf(const DlgChildSet& set)
{
    return set.GetNumChildren() > 0 ? dynamic_cast<Child*>(set.GetChild(0).get()) : nullptr;
}

} // namespace

MetaClassDescription* DlgChoice::DescribeMetaClass(MetaClassDescription* description)
{
    // The child part is described before the conditions, although DlgConditionSet is the first C++
    // base. Description order therefore differs from base order, and each part's offset is
    // computed from the types.
    static MetaMemberDescription sChild, sConditions;
    DescribeDlgBasePart<DlgChoice, DlgChild>(description, &sChild, "Baseclass_DlgChild");
    description->AddMember(&sConditions, "Baseclass_DlgConditionSet", DlgBaseOffset<DlgChoice, DlgConditionSet>(),
                           eMetaMember_BaseClass, &::GetMetaClassDescription<DlgConditionSet>);
    return description;
}

MetaClassDescription* DlgChoicesChildPre::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChild;
    return DescribeDlgBasePart<DlgChoicesChildPre, DlgChild>(description, &sChild, "Baseclass_DlgChild");
}

MetaClassDescription* DlgChoicesChildPost::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sChild;
    return DescribeDlgBasePart<DlgChoicesChildPost, DlgChild>(description, &sChild, "Baseclass_DlgChild");
}

DlgNodeChoices::DlgNodeChoices()
{
    RegisterChildSets();
}

// The sets are copied as members and then registered anew: a registration points at a member of
// one particular node, so the copy's names must lead to its own sets.
DlgNodeChoices::DlgNodeChoices(const DlgNodeChoices& other)
    : DlgNodeKind(other), mChoices(other.mChoices), mPreChoice(other.mPreChoice), mPostChoice(other.mPostChoice)
{
    RegisterChildSets();
}

void DlgNodeChoices::RegisterChildSets()
{
    RegisterChildSet(Symbol("choices"), Ptr<DlgChildSet>(&mChoices));
    RegisterChildSet(Symbol("pre-choices"), Ptr<DlgChildSet>(&mPreChoice));
    RegisterChildSet(Symbol("post-choices"), Ptr<DlgChildSet>(&mPostChoice));
}

// Lists the sets in pre, main, post order, unlike the order of registration. The result is the
// size of the whole array: 3 if it came in empty, 5 if it already held two sets.
int DlgNodeChoices::GetChildSets(DCArray<Ptr<DlgChildSet>>& out)
{
    out.Add(Ptr<DlgChildSet>(&mPreChoice));
    out.Add(Ptr<DlgChildSet>(&mChoices));
    out.Add(Ptr<DlgChildSet>(&mPostChoice));
    return out.GetSize();
}

DlgChoicesChildPre* DlgNodeChoices::GetPreChoice() const
{
    return FirstChildOf<DlgChoicesChildPre>(mPreChoice);
}

DlgChoicesChildPost* DlgNodeChoices::GetPostChoice() const
{
    return FirstChildOf<DlgChoicesChildPost>(mPostChoice);
}

MetaClassDescription* DlgNodeChoices::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mChoices", DlgMemberOffset(&DlgNodeChoices::mChoices), 0x20, &::GetMetaClassDescription<DlgChildSetChoice>},
        {"mPreChoice", DlgMemberOffset(&DlgNodeChoices::mPreChoice), 0x20,
         &::GetMetaClassDescription<DlgChildSetChoicesChildPre>},
        {"mPostChoice", DlgMemberOffset(&DlgNodeChoices::mPostChoice), 0x20,
         &::GetMetaClassDescription<DlgChildSetChoicesChildPost>},
    };
    DescribeDlgBasePart<DlgNodeChoices, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMembers(sMembers, kRows);
    return description;
}
