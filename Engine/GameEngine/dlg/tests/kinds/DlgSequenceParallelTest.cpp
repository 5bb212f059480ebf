/*
 * Checks the Sequence and Parallel node kinds and their elements: how they are described, stored,
 * copied and listed as child sets. Helpers turn a class's linked lists of members and named values
 * into vectors, so that a test can compare a whole list, order included. The storing tests write a
 * node, read it into another object and compare many of the results with plain numbers, which
 * fixes the stored values themselves and not just the enumerators.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dlg/ids/DlgTypedValue.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/graph/DlgTestKinds.h"

namespace dlg_test {
namespace {

using Element = DlgNodeSequence::Element;
using PElement = DlgNodeParallel::PElement;
using NamedValues = std::vector<std::pair<std::string, int>>;

// Walks the described members in order and answers the first with this name, or null when there is
// none.
MetaMemberDescription* MemberNamed(MetaClassDescription* type, const std::string& name)
{
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        if (name == m->mName)
            return m;
    return nullptr;
}

// A member's named values, head first.
NamedValues ValuesOf(MetaClassDescription* type, const std::string& member)
{
    NamedValues values;
    // The class must have a member of this name, since MemberNamed's answer is used as it is.
    for (MetaEnumDescription* e = MemberNamed(type, member)->GetEnumValues(); e; e = e->mNext)
        values.emplace_back(e->mName, e->mValue);
    return values;
}

// The value of a name, as text forms of the member read it; -1 when none.
int ValueNamed(MetaClassDescription* type, const std::string& member, const std::string& name)
{
    for (const auto& [valueName, value] : ValuesOf(type, member))
        if (valueName == name)
            return value;
    // The values that these classes list start at 1, so -1 can't be mistaken for one of them.
    return -1;
}

// One entry for each member, in described order. The type-resolved bit is masked off, so the
// expected numbers hold whether or not it has been set by then.
std::vector<uint32_t> MemberFlags(MetaClassDescription* type)
{
    std::vector<uint32_t> flags;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        flags.push_back(m->mFlags & ~uint32_t(eMetaMember_TypeResolved));
    return flags;
}

class DlgSequenceParallelTest : public DlgTest {};

// Fixes the order, flags and named values in the descriptions. Order counts throughout, since
// ElementsAre matches place by place.
TEST_F(DlgSequenceParallelTest, TheKindsListTheirMembersAndEnumerationNames)
{
    MetaClassDescription* sequence = GetMetaClassDescription<DlgNodeSequence>();
    EXPECT_THAT(MemberNames(sequence), testing::ElementsAre("Baseclass_DlgNode", "mElements", "mPlaybackMode",
                                                            "mLifetimeMode", "mElemUseCriteria"));
    // 0x10 is on the node base, 0x20 on the element set and the criteria, and 0x40 on the two
    // modes, which are the members with named values.
    EXPECT_THAT(MemberFlags(sequence), testing::ElementsAre(0x10u, 0x20u, 0x40u, 0x40u, 0x20u));
    EXPECT_THAT(ValuesOf(sequence, "mPlaybackMode"),
                testing::ElementsAre(testing::Pair("eShuffle", 2), testing::Pair("eSequential", 1)));
    EXPECT_THAT(ValuesOf(sequence, "mLifetimeMode"),
                testing::ElementsAre(testing::Pair("eSingleSequenceRepeatFinal", 3),
                                     testing::Pair("eSingleSequence", 2), testing::Pair("eLooping", 1)));

    // A repeat's number is one more than the count in its name: eOne is 2 and eSix is 7, because
    // eIndefinitely takes 1. Code that uses mRepeat as a count has to allow for this.
    MetaClassDescription* element = GetMetaClassDescription<Element>();
    EXPECT_THAT(MemberNames(element), testing::ElementsAre("Baseclass_DlgChild", "mRepeat", "mPlayPosition"));
    EXPECT_THAT(MemberFlags(element), testing::ElementsAre(0x10u, 0x40u, 0x40u));
    // The value lists read from the head in the described order.
    EXPECT_THAT(ValuesOf(element, "mRepeat"),
                testing::ElementsAre(testing::Pair("eOne", 2), testing::Pair("eTwo", 3), testing::Pair("eThree", 4),
                                     testing::Pair("eFour", 5), testing::Pair("eFive", 6), testing::Pair("eSix", 7),
                                     testing::Pair("eIndefinitely", 1), testing::Pair("eMaxPlusOne", 8)));
    // Only the value past the last count is marked.
    for (MetaEnumDescription* value = MemberNamed(element, "mRepeat")->GetEnumValues(); value; value = value->mNext)
        EXPECT_EQ(value->mFlags, value->mValue == 8 ? 0x20u : 0u) << value->mName;
    EXPECT_THAT(
        ValuesOf(element, "mPlayPosition"),
        testing::ElementsAre(testing::Pair("eUnspecified", 1), testing::Pair("eFirst", 2), testing::Pair("eLast", 3)));

    // Parallel has no modes, so 0x40 appears on none of its members.
    MetaClassDescription* parallel = GetMetaClassDescription<DlgNodeParallel>();
    EXPECT_THAT(MemberNames(parallel), testing::ElementsAre("Baseclass_DlgNode", "mPElements", "mElemUseCriteria"));
    EXPECT_THAT(MemberFlags(parallel), testing::ElementsAre(0x10u, 0x20u, 0x20u));
    EXPECT_THAT(MemberNames(GetMetaClassDescription<PElement>()), testing::ElementsAre("Baseclass_DlgChild"));
    for (MetaClassDescription* type : {sequence, element, parallel, GetMetaClassDescription<PElement>()})
        EXPECT_EQ(type->mFlags & 0x8u, 0x8u) << type->mTypeName;

    // The two elements share one label; the parallel one has its own type.
    EXPECT_EQ(PElement::kTextLabel, Element::kTextLabel);
    EXPECT_EQ(PElement().GetType(), 107);
    EXPECT_EQ(Element().GetType(), 103);
    // The two set classes share a name but are nested in different nodes, and each has to make its
    // own node's element class.
    EXPECT_EQ(DlgNodeSequence::DlgChildSetElement().GetChildMetaClassDescription(), element);
    EXPECT_EQ(DlgNodeParallel::DlgChildSetElement().GetChildMetaClassDescription(),
              GetMetaClassDescription<PElement>());
}

// Reads default values over objects that hold others. A default missing from the stream would
// leave the old value standing and fail the check.
TEST_F(DlgSequenceParallelTest, DefaultsAreWrittenAndReadBackOverOtherValues)
{
    DlgNodeSequence sequence;
    sequence.GetID() = DlgObjID(10);
    // The defaults are checked before anything is written, so that a later failure points at the
    // stream and not at the constructor.
    EXPECT_EQ(sequence.mPlaybackMode, DlgNodeSequence::eSequential);
    EXPECT_EQ(sequence.mLifetimeMode, DlgNodeSequence::eSingleSequenceRepeatFinal);
    EXPECT_EQ(sequence.mElemUseCriteria.mDefaultResult.mVal, DlgNodeCriteria::EnumDefaultResultT::eDefaultToNotPass);
    DlgNodeSequence read;
    read.mPlaybackMode = DlgNodeSequence::eShuffle;
    read.mLifetimeMode = DlgNodeSequence::eLooping;
    read.mElemUseCriteria.mTestType.mVal = DlgNodeCriteria::EnumTestT::eForbidden;
    ASSERT_EQ(Read(read, Write(sequence)), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(10));
    // Plain numbers on purpose: 1 is eSequential and 3 is eSingleSequenceRepeatFinal. Renumbering
    // the enumeration would still pass a check by enumerator, yet give stored data another
    // meaning.
    EXPECT_EQ(read.mPlaybackMode, 1);
    EXPECT_EQ(read.mLifetimeMode, 3);
    EXPECT_EQ(read.mElemUseCriteria.mTestType.mVal, DlgNodeCriteria::EnumTestT::eRequired);
    EXPECT_EQ(read.mElements.GetNumChildren(), 0);

    Element element;
    EXPECT_EQ(element.mRepeat, Element::eOne);
    EXPECT_EQ(element.mPlayPosition, Element::eUnspecified);
    Element readElement;
    readElement.mRepeat = Element::eSix;
    readElement.mPlayPosition = Element::eLast;
    ASSERT_EQ(Read(readElement, Write(element)), eMetaOp_Succeed);
    // 2 is eOne and 1 is eUnspecified; they replace the 7 and 3 set above.
    EXPECT_EQ(readElement.mRepeat, 2);
    EXPECT_EQ(readElement.mPlayPosition, 1);

    DlgNodeParallel parallel;
    // The sequence above went out with its criteria at their defaults; here the list of class IDs
    // has an entry to carry across.
    parallel.mElemUseCriteria.AddClassID(12);
    DlgNodeParallel readParallel;
    ASSERT_EQ(Read(readParallel, Write(parallel)), eMetaOp_Succeed);
    EXPECT_TRUE(readParallel.mElemUseCriteria.mClassIDs.Contains(12));
}

// Takes the numbers from the description by name, then checks them after a round trip. A name that
// the description lacks would give -1 and fail the comparisons below.
TEST_F(DlgSequenceParallelTest, ElementsAndModesSetByNameReadBackByValue)
{
    MetaClassDescription* sequenceType = GetMetaClassDescription<DlgNodeSequence>();
    MetaClassDescription* elementType = GetMetaClassDescription<Element>();
    DlgNodeSequence sequence;
    sequence.mPlaybackMode = ValueNamed(sequenceType, "mPlaybackMode", "eShuffle");
    sequence.mLifetimeMode = ValueNamed(sequenceType, "mLifetimeMode", "eLooping");
    sequence.mElemUseCriteria.mClassFlags = Flags(0x4);
    // The element marked eLast is added before the one marked eFirst. Reading them back in that
    // order shows that children keep the order of adding and are not sorted by play position.
    auto* last = MakeDlgObject<Element>(31);
    last->mPlayPosition = ValueNamed(elementType, "mPlayPosition", "eLast");
    last->mRepeat = ValueNamed(elementType, "mRepeat", "eIndefinitely");
    auto* first = MakeDlgObject<Element>(32);
    first->mPlayPosition = ValueNamed(elementType, "mPlayPosition", "eFirst");
    first->mRepeat = ValueNamed(elementType, "mRepeat", "eThree");
    sequence.mElements.AddChild(last);
    sequence.mElements.AddChild(first);

    DlgNodeSequence read;
    ASSERT_EQ(Read(read, Write(sequence)), eMetaOp_Succeed);
    EXPECT_EQ(read.mPlaybackMode, 2);
    EXPECT_EQ(read.mLifetimeMode, 1);
    EXPECT_EQ(read.mElemUseCriteria.mClassFlags.mFlags, 0x4u);
    ASSERT_EQ(read.mElements.GetNumChildren(), 2);
    // GetChild answers the base type. The cast gives null if the read made a child of some other
    // class, which the ASSERTs below catch.
    const auto* readLast = dynamic_cast<const Element*>(read.mElements.GetChild(0).get());
    const auto* readFirst = dynamic_cast<const Element*>(read.mElements.GetChild(1).get());
    ASSERT_NE(readLast, nullptr);
    ASSERT_NE(readFirst, nullptr);
    EXPECT_EQ(readLast->GetID(), DlgObjID(31));
    // Child 0 is still the one with ID 31, now with eLast as 3 and eIndefinitely as 1.
    EXPECT_EQ(readLast->mPlayPosition, 3);
    EXPECT_EQ(readLast->mRepeat, 1);
    EXPECT_EQ(readFirst->mPlayPosition, 2);
    EXPECT_EQ(readFirst->mRepeat, 4);
}

// Both nodes fill one array, and the answer is the array's size after the call: 1 for the
// sequence, then 2 for the parallel node, though each adds one set.
TEST_F(DlgSequenceParallelTest, EachKindAppendsItsOneSetUnderItsKey)
{
    DlgNodeSequence sequence;
    DlgNodeParallel parallel;
    // Each set gets a child to show that children don't count towards the answers below; only sets
    // do.
    sequence.mElements.AddChild(MakeDlgObject<Element>(1));
    parallel.mPElements.AddChild(MakeDlgObject<PElement>(2));
    DCArray<Ptr<DlgChildSet>> sets;
    EXPECT_EQ(sequence.GetChildSets(sets), 1);
    EXPECT_EQ(parallel.GetChildSets(sets), 2);
    EXPECT_EQ(sets[0].get(), &sequence.mElements);
    EXPECT_EQ(sets[1].get(), &parallel.mPElements);
    EXPECT_EQ(sequence.GetPrimaryChildSet().get(), &sequence.mElements);
    EXPECT_EQ(parallel.GetPrimaryChildSet().get(), &parallel.mPElements);
    EXPECT_EQ(sequence.mChildSets.at(Symbol("elements")).get(), &sequence.mElements);
    EXPECT_EQ(parallel.mChildSets.at(Symbol("pelements")).get(), &parallel.mPElements);
    // A size of 1 shows that no other key is registered beside the one just looked up.
    EXPECT_EQ(sequence.mChildSets.size(), 1u);
    EXPECT_EQ(parallel.mChildSets.size(), 1u);
}

// Copies by the description of the pointer's static type, so Node has to be the object's real
// class. The caller must delete the result.
template <class Node>
Node* CopyOf(Node* node)
{
    return static_cast<Node*>(CopyDlgObject(node, GetMetaClassDescription<Node>()));
}

// Compares the copies by value and by address, then changes one to see that its source stays the
// same.
TEST_F(DlgSequenceParallelTest, CopiesOwnTheirElementsAndCriteria)
{
    auto* sequence = MakeDlgObject<DlgNodeSequence>(40);
    sequence->mPlaybackMode = DlgNodeSequence::eShuffle;
    sequence->mElemUseCriteria.AddClassID(4);
    auto* element = MakeDlgObject<Element>(41);
    element->mRepeat = Element::eFive;
    element->mPlayPosition = Element::eFirst;
    sequence->mElements.AddChild(element);

    DlgNodeSequence* copy = CopyOf(sequence);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mPlaybackMode, DlgNodeSequence::eShuffle);
    EXPECT_TRUE(copy->mElemUseCriteria.mClassIDs.Contains(4));
    ASSERT_EQ(copy->mElements.GetNumChildren(), 1);
    auto* copied = dynamic_cast<Element*>(copy->mElements.GetChild(0).get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, element);
    EXPECT_EQ(copied->GetID(), DlgObjID(41));
    EXPECT_EQ(copied->mRepeat, Element::eFive);
    EXPECT_EQ(copied->mPlayPosition, Element::eFirst);
    // The table holds pointers to member sets. Copied as they are, they would lead to the source's
    // elements, so the copy needs a table of its own.
    EXPECT_EQ(copy->mChildSets.at(Symbol("elements")).get(), &copy->mElements);
    // Changing one leaves the other.
    copied->mRepeat = Element::eOne;
    // Emptying the copy's criteria must leave class ID 4 in the source's, which is checked two
    // lines down.
    copy->mElemUseCriteria.Clear();
    EXPECT_EQ(element->mRepeat, Element::eFive);
    EXPECT_TRUE(sequence->mElemUseCriteria.mClassIDs.Contains(4));

    auto* parallel = MakeDlgObject<DlgNodeParallel>(50);
    parallel->mPElements.AddChild(MakeDlgObject<PElement>(51));
    parallel->mElemUseCriteria.mClassFlags = Flags(0x1);
    DlgNodeParallel* parallelCopy = CopyOf(parallel);
    ASSERT_NE(parallelCopy, nullptr);
    ASSERT_EQ(parallelCopy->mPElements.GetNumChildren(), 1);
    EXPECT_NE(parallelCopy->mPElements.GetChild(0).get(), parallel->mPElements.GetChild(0).get());
    EXPECT_EQ(parallelCopy->mPElements.GetChild(0)->GetID(), DlgObjID(51));
    EXPECT_EQ(parallelCopy->mElemUseCriteria.mClassFlags.mFlags, 0x1u);
    EXPECT_EQ(parallelCopy->mChildSets.at(Symbol("pelements")).get(), &parallelCopy->mPElements);

    // Each deletes its own elements once (the sanitizer sees a second).
    DeleteDlgObjectOf(sequence);
    // The source and its element are gone by now, so the copy's element has to be a separate
    // object to be read here.
    EXPECT_EQ(copied->GetID(), DlgObjID(41));
    DeleteDlgObjectOf(copy);
    DeleteDlgObjectOf(parallel);
    DeleteDlgObjectOf(parallelCopy);
}

} // namespace
} // namespace dlg_test
