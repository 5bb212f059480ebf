/*
 * Describes the sequence node and its elements to the meta system, including the named values of
 * their int settings, and ties the node to its embedded child set. AddSequenceEnum attaches names
 * and numbers to a member just added, and the order of the arrays decides the order of the
 * resulting list. Both constructors register the set under "elements", and GetChildSets hands out
 * the same one.
 */
#include "dlg/kinds/DlgNodeSequence.h"

#include <iterator>

namespace {

// Adds an int enumeration member with its named values, each at the head
// of the list.
template <size_t kCount>
void AddSequenceEnum(MetaMemberDescription* member, MetaEnumDescription (&records)[kCount],
                     const char* const (&names)[kCount], const int32_t (&values)[kCount])
{
    // All three arrays share the deduced size kCount, so a value without a name does not compile.
    // Index i pairs record, name and number, and the last pair added ends up first in the list.
    for (size_t i = 0; i < kCount; ++i)
        member->AddEnumValue(&records[i], names[i], values[i]);
}

} // namespace

MetaClassDescription* DlgNodeSequence::Element::DescribeMetaClass(MetaClassDescription* description)
{
    // Each value goes to the head of its list: added last to first, the
    // lists read in declaration order.
    static constexpr const char* kRepeatNames[] = {"eMaxPlusOne", "eIndefinitely", "eSix", "eFive",
                                                   "eFour",       "eThree",        "eTwo", "eOne"};
    // Has to match kRepeatNames position by position. The finished list reads eOne to eSix, then
    // eIndefinitely, then eMaxPlusOne. The stored number is one above the count it names: eThree
    // is stored as 4.
    static constexpr int32_t kRepeats[] = {eMaxPlusOne, eIndefinitely, eSix, eFive, eFour, eThree, eTwo, eOne};
    static constexpr const char* kPositionNames[] = {"eLast", "eFirst", "eUnspecified"};
    // Read back from the head, this gives eUnspecified (1), eFirst (2), eLast (3).
    static constexpr int32_t kPositions[] = {eLast, eFirst, eUnspecified};
    static MetaMemberDescription sChild, sRepeat, sPosition;
    // Static because the lists link these very records: the flag set on sRepeats[0] below, after
    // it was added, depends on that.
    static MetaEnumDescription sRepeats[std::size(kRepeats)], sPositions[std::size(kPositions)];
    DescribeDlgBasePart<Element, DlgChild>(description, &sChild, "Baseclass_DlgChild");
    // AddMember returns the member's record, so the named values can be attached to it in the same
    // statement.
    AddSequenceEnum(description->AddMember(&sRepeat, "mRepeat", MetaMemberOffset(&Element::mRepeat),
                                           eMetaMember_EnumValues, &::GetMetaClassDescription<int>),
                    sRepeats, kRepeatNames, kRepeats);
    // One past the last count: tools do not offer it.
    sRepeats[0].mFlags = 0x20;
    AddSequenceEnum(description->AddMember(&sPosition, "mPlayPosition", MetaMemberOffset(&Element::mPlayPosition),
                                           eMetaMember_EnumValues, &::GetMetaClassDescription<int>),
                    sPositions, kPositionNames, kPositions);
    return description;
}

DlgNodeSequence::DlgNodeSequence()
{
    // The set is a member of the node, so the registered pointer is valid just as long as the node
    // is.
    RegisterChildSet(Symbol("elements"), Ptr<DlgChildSet>(&mElements));
}

// Each member is copied by name. One left out would silently take its default, as mLifetimeMode
// would fall back to eSingleSequenceRepeatFinal.
DlgNodeSequence::DlgNodeSequence(const DlgNodeSequence& other)
    : DlgNodeKind(other), mElements(other.mElements), mPlaybackMode(other.mPlaybackMode),
      mLifetimeMode(other.mLifetimeMode), mElemUseCriteria(other.mElemUseCriteria)
{
    // Must name this copy's set and not the one in other, which may be destroyed first.
    RegisterChildSet(Symbol("elements"), Ptr<DlgChildSet>(&mElements));
}

int DlgNodeSequence::GetChildSets(DCArray<Ptr<DlgChildSet>>& out)
{
    out.Add(Ptr<DlgChildSet>(&mElements));
    return out.GetSize();
}

MetaClassDescription* DlgNodeSequence::DescribeMetaClass(MetaClassDescription* description)
{
    static constexpr const char* kPlaybackNames[] = {"eSequential", "eShuffle"};
    // Added first to last, unlike the element's lists, so this one reads eShuffle, eSequential,
    // and the lifetimes below start with eSingleSequenceRepeatFinal.
    static constexpr int32_t kPlaybacks[] = {eSequential, eShuffle};
    static constexpr const char* kLifetimeNames[] = {"eLooping", "eSingleSequence", "eSingleSequenceRepeatFinal"};
    static constexpr int32_t kLifetimes[] = {eLooping, eSingleSequence, eSingleSequenceRepeatFinal};
    static MetaMemberDescription sBase, sElements, sPlayback, sLifetime, sCriteria;
    static MetaEnumDescription sPlaybacks[std::size(kPlaybacks)], sLifetimes[std::size(kLifetimes)];
    // Has the same effect as DescribeDlgNodeFirst, with the base record kept here among the
    // others.
    DescribeDlgBasePart<DlgNodeSequence, DlgNode>(description, &sBase, "Baseclass_DlgNode");
    description->AddMember(&sElements, "mElements", DlgMemberOffset(&DlgNodeSequence::mElements), 0x20,
                           &::GetMetaClassDescription<DlgChildSetElement>);
    AddSequenceEnum(description->AddMember(&sPlayback, "mPlaybackMode",
                                           DlgMemberOffset(&DlgNodeSequence::mPlaybackMode), eMetaMember_EnumValues,
                                           &::GetMetaClassDescription<int>),
                    sPlaybacks, kPlaybackNames, kPlaybacks);
    AddSequenceEnum(description->AddMember(&sLifetime, "mLifetimeMode",
                                           DlgMemberOffset(&DlgNodeSequence::mLifetimeMode), eMetaMember_EnumValues,
                                           &::GetMetaClassDescription<int>),
                    sLifetimes, kLifetimeNames, kLifetimes);
    description->AddMember(&sCriteria, "mElemUseCriteria", DlgMemberOffset(&DlgNodeSequence::mElemUseCriteria), 0x20,
                           &::GetMetaClassDescription<DlgNodeCriteria>);
    return description;
}
