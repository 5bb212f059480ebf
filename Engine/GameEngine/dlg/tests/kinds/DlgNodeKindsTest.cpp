/*
 * Checks the dialog node kinds and their child kinds against tables of expected type numbers,
 * class flags, names, labels, chain context types and child sets. One table of node kinds drives
 * both the factory test and the instance test, so a row added to it is checked in both. The other
 * tests take a few kinds and look at how child sets are appended, who owns a copied node's
 * children, and in which order the parts of an object reach the stream. They check that order by
 * writing the whole object, then finding a separately written part at its start or end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/resource/DlgFolder.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/graph/DlgTestKinds.h"

namespace dlg_test {
namespace {

class DlgNodeKindsTest : public DlgTest {};

// The expected values for one node kind. The class info is given as a function to call, so it is
// fetched when a test runs and not while the static table is being set up.
struct KindRow {
    DlgNodeClassInfo& (*info)();
    int type;
    // Compared whole with the class info and with a made node, so an extra bit fails as surely as
    // a missing one.
    uint32_t classFlags;
    const char* name;
    // What a factory-made node must have in its own field and in both its mPrev and mNext links.
    int chainContextType;
    // Size of the node's table of child sets. Zero also means that GetPrimaryChildSet answers
    // null.
    int childSets;
};

// The low four bits of the flags go together with the context type. Rows with bit 0x01 expect
// eAction, the one with 0x04 (Text, 0x54) expects eData, and rows with 0x02 or 0x08 expect
// eUnspecified; so Exchange, 0x51, is eAction. Types 1 to 17 appear once each, in no particular
// order, and neither loop over the table depends on the order.
const KindRow kKinds[] = {
    {&DlgNodeChoices::ClassInfo, 1, 0x61, "Choices", DlgNodeLink::eAction, 3},
    {&DlgNodeConditional::ClassInfo, 2, 0x62, "Conditional", DlgNodeLink::eUnspecified, 1},
    {&DlgNodeChore::ClassInfo, 3, 0x01, "Chore", DlgNodeLink::eAction, 0},
    {&DlgNodeIdle::ClassInfo, 6, 0x01, "Idle", DlgNodeLink::eAction, 0},
    {&DlgNodeSequence::ClassInfo, 10, 0x62, "Sequence", DlgNodeLink::eUnspecified, 1},
    {&DlgNodeParallel::ClassInfo, 16, 0x62, "Parallel", DlgNodeLink::eUnspecified, 1},
    {&DlgNodeExit::ClassInfo, 5, 0x01, "Exit", DlgNodeLink::eAction, 0},
    {&DlgNodeJump::ClassInfo, 7, 0x02, "Jump", DlgNodeLink::eUnspecified, 0},
    {&DlgNodeLogic::ClassInfo, 8, 0x01, "Logic", DlgNodeLink::eAction, 0},
    {&DlgNodeScript::ClassInfo, 9, 0x01, "Script", DlgNodeLink::eAction, 0},
    {&DlgNodeStart::ClassInfo, 11, 0x42, "Start", DlgNodeLink::eUnspecified, 0},
    {&DlgNodeText::ClassInfo, 12, 0x54, "Text", DlgNodeLink::eData, 0},
    {&DlgNodeWait::ClassInfo, 13, 0x01, "Wait", DlgNodeLink::eAction, 0},
    {&DlgNodeNotes::ClassInfo, 14, 0x48, "Notes", DlgNodeLink::eUnspecified, 0},
    {&DlgNodeCancelChoices::ClassInfo, 15, 0x01, "Cancel Choices", DlgNodeLink::eAction, 0},
    {&DlgNodeMarker::ClassInfo, 17, 0x01, "Marker", DlgNodeLink::eAction, 0},
    {&DlgNodeExchange::ClassInfo, 4, 0x51, "Exchange", DlgNodeLink::eAction, 0},
};

// Looks at each kind twice: through its class info and prototype, then through a node from the
// factory. The chain context type must differ between the two wherever the row names one, because
// it is creation that sets it.
TEST_F(DlgNodeKindsTest, AFactoryMakesTheKindWithItsChainContextFromTheClassFlags)
{
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.name);
        const DlgNodeClassInfo& info = row.info();
        EXPECT_EQ(info.mName, Symbol(row.name));
        EXPECT_EQ(info.mTypeId, row.type);
        EXPECT_EQ(info.mClassFlags.mFlags, row.classFlags);
        // An ASSERT, since the next lines go through the pointer. It leaves the whole test, so the
        // rows after a failing one are not checked.
        ASSERT_NE(info.mpPrototype, nullptr);
        EXPECT_EQ(info.mpPrototype->GetType(), row.type);
        // Compares addresses: the prototype has to answer this very class info object, not an
        // equal one.
        EXPECT_EQ(info.mpPrototype->GetClassInfo().get(), &info);
        // The prototype has only its defaults: creation set-up never ran.
        EXPECT_EQ(info.mpPrototype->mChainContextTypeID, DlgNodeLink::eUnspecified);

        ASSERT_NE(info.mpFactory, nullptr);
        OwnedNode node(info.mpFactory->CreateNode().get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetMetaClassDescription(), info.mpPrototype->GetMetaClassDescription());
        EXPECT_EQ(node->GetType(), row.type);
        EXPECT_EQ(node->GetClassFlags().mFlags, row.classFlags);
        EXPECT_EQ(node->mChainContextTypeID, row.chainContextType);
        // Both links must require the type that the node itself has; for Text all three are eData.
        EXPECT_EQ(node->mPrev.mRequiredCCType, row.chainContextType);
        EXPECT_EQ(node->mNext.mRequiredCCType, row.chainContextType);
        EXPECT_EQ(int(node->mChildSets.size()), row.childSets);
        // The primary set exists exactly when the kind has sets: Choices has three and answers one
        // of them, Chore has none and answers null.
        EXPECT_EQ(node->GetPrimaryChildSet() != nullptr, row.childSets > 0);
    }
}

// Does for children what the test above does for nodes. Name and label are separate texts that
// need not agree: PElement's label is "Element:", the same as that of the sequence's Element.
TEST_F(DlgNodeKindsTest, ChildKindsAnswerTheirTypesLabelsAndOwners)
{
    struct ChildRow {
        DlgChildClassInfo& (*info)();
        int type;
        const char* name;
        const char* label;
        // The type number of the node kind that holds such children, from the node table: 1 is
        // Choices, 2 Conditional, 10 Sequence and 16 Parallel.
        int owner;
    };
    const ChildRow rows[] = {
        {&DlgChoice::ClassInfo, 100, "Choice", "Choice:", 1},
        {&DlgChoicesChildPre::ClassInfo, 101, "Pre-Choice", "Pre Choice:", 1},
        {&DlgChoicesChildPost::ClassInfo, 102, "Post-Choice", "Post Choice:", 1},
        {&DlgConditionalCase::ClassInfo, 104, "Case", "Case:", 2},
        {&DlgNodeSequence::Element::ClassInfo, 103, "Element", "Element:", 10},
        {&DlgNodeParallel::PElement::ClassInfo, 107, "PElement", "Element:", 16},
        // No node kind holds a folder's entries: 19 stands for any kind.
        {&DlgFolderChild::ClassInfo, 105, "Folder Child", "Chain:", 19},
    };
    for (const ChildRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DlgChildClassInfo& info = row.info();
        EXPECT_EQ(info.mName, Symbol(row.name));
        EXPECT_EQ(info.mTypeId, row.type);
        EXPECT_EQ(info.mOwnerKind, row.owner);
        ASSERT_NE(info.mpPrototype, nullptr);
        EXPECT_EQ(info.mpPrototype->GetType(), row.type);
        // Made into a std::string so that the characters are compared; two char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(info.mpPrototype->GetTextLabel().c_str()), row.label);
        EXPECT_EQ(info.mpPrototype->GetClassInfo().get(), &info);
    }
    // Each set makes children of its own kind.
    EXPECT_EQ(DlgChildSetChoice().GetChildMetaClassDescription(), GetMetaClassDescription<DlgChoice>());
    // No child is added first: the answer has to come from the set's class alone.
    EXPECT_EQ(DlgChildSetChoicesChildPre().GetChildMetaClassDescription(),
              GetMetaClassDescription<DlgChoicesChildPre>());
    EXPECT_EQ(DlgChildSetChoicesChildPost().GetChildMetaClassDescription(),
              GetMetaClassDescription<DlgChoicesChildPost>());
    EXPECT_EQ(DlgChildSetConditionalCase().GetChildMetaClassDescription(),
              GetMetaClassDescription<DlgConditionalCase>());
    // This asks for the set's own description, where the checks above ask for that of its
    // children.
    EXPECT_EQ(DlgChildSetConditionalCase().GetMetaClassDescription(),
              GetMetaClassDescription<DlgChildSetConditionalCase>());
}

// GetChildSets appends to the array it is given and doesn't clear it. The same array is passed to
// four nodes in turn, so each step also checks that earlier entries stay.
TEST_F(DlgNodeKindsTest, ChildSetsAreAppendedInTheKindsOrder)
{
    DlgNodeChoices choices;
    DCArray<Ptr<DlgChildSet>> sets;
    EXPECT_EQ(choices.GetChildSets(sets), 3);
    ASSERT_EQ(sets.GetSize(), 3);
    // The order is pre-choices, choices, post-choices, while the primary set is the middle one. So
    // a caller can't take the first entry for the primary set.
    EXPECT_EQ(sets[0].get(), &choices.mPreChoice);
    EXPECT_EQ(sets[1].get(), &choices.mChoices);
    EXPECT_EQ(sets[2].get(), &choices.mPostChoice);
    EXPECT_EQ(choices.GetPrimaryChildSet().get(), &choices.mChoices);
    // The table points at the node's own member sets, so addresses are compared, not contents.
    EXPECT_EQ(choices.mChildSets.at(Symbol("choices")).get(), &choices.mChoices);
    EXPECT_EQ(choices.mChildSets.at(Symbol("pre-choices")).get(), &choices.mPreChoice);
    EXPECT_EQ(choices.mChildSets.at(Symbol("post-choices")).get(), &choices.mPostChoice);

    // The count is the array's, not the sets added.
    DlgNodeConditional conditional;
    // Three sets from the Choices node are still in the array, so one more makes 4 and lands at
    // index 3.
    EXPECT_EQ(conditional.GetChildSets(sets), 4);
    EXPECT_EQ(sets[3].get(), &conditional.mCases);
    EXPECT_EQ(conditional.mChildSets.at(Symbol("cases")).get(), &conditional.mCases);
    // A primary set can be there and be empty, which is not the same as the null that Chore and
    // Idle answer below.
    EXPECT_EQ(conditional.GetPrimaryChildSet()->GetNumChildren(), 0);

    DlgNodeChore chore;
    DlgNodeIdle idle;
    // A kind without sets answers 0, not the array's size of 4, and leaves the array as it was.
    EXPECT_EQ(chore.GetChildSets(sets), 0);
    EXPECT_EQ(idle.GetChildSets(sets), 0);
    EXPECT_EQ(sets.GetSize(), 4);
    EXPECT_EQ(chore.GetPrimaryChildSet(), nullptr);
    EXPECT_EQ(idle.GetPrimaryChildSet(), nullptr);
}

// Both getters answer null while their set is empty. Two pre-choices are added to show that a
// later one doesn't take the place of the first.
TEST_F(DlgNodeKindsTest, ThePreAndPostChoiceAreTheFirstChildOfTheirKind)
{
    DlgNodeChoices choices;
    EXPECT_EQ(choices.GetPreChoice(), nullptr);
    EXPECT_EQ(choices.GetPostChoice(), nullptr);
    auto* first = MakeDlgObject<DlgChoicesChildPre>(0);
    choices.mPreChoice.AddChild(first);
    choices.mPreChoice.AddChild(MakeDlgObject<DlgChoicesChildPre>(0));
    EXPECT_EQ(choices.GetPreChoice(), first);
    // A set holding a child of another class has no post-choice.
    choices.mPostChoice.AddChild(MakeDlgObject<DlgChoice>(0));
    // The set isn't empty here, so the null comes from the child's class: a DlgChoice must not be
    // handed out as a post-choice.
    EXPECT_EQ(choices.GetPostChoice(), nullptr);
}

// A copy has to be deep: new choices, new conditions, and a child set table that points into the
// copy itself.
TEST_F(DlgNodeKindsTest, ACopiedChoicesNodeOwnsItsOwnChoices)
{
    // Made through the class description because it is deleted through it at the end; the two must
    // stay a pair.
    auto* source = static_cast<DlgNodeChoices*>(GetMetaClassDescription<DlgNodeChoices>()->New());
    auto* choice = MakeDlgObject<DlgChoice>(0);
    choice->GetID() = DlgObjID(41);
    choice->AddCondition(static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New()));
    source->mChoices.AddChild(choice);
    source->mPreChoice.AddChild(MakeDlgObject<DlgChoicesChildPre>(0));

    auto* copy = static_cast<DlgNodeChoices*>(CopyDlgObject(source, GetMetaClassDescription<DlgNodeChoices>()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mChoices.GetNumChildren(), 1);
    auto* copied = static_cast<DlgChoice*>(copy->mChoices.GetChild(0).get());
    // Another object with the same ID: the address changes, the stored values carry over.
    EXPECT_NE(copied, choice);
    EXPECT_EQ(copied->GetID(), DlgObjID(41));
    ASSERT_EQ(copied->GetNumConditions(), 1);
    EXPECT_NE(copied->GetCondition(0), choice->GetCondition(0));
    EXPECT_EQ(copy->mPreChoice.GetNumChildren(), 1);
    // The copy's table names its own sets.
    EXPECT_EQ(copy->mChildSets.at(Symbol("choices")).get(), &copy->mChoices);
    EXPECT_EQ(copy->GetPreChoice(), copy->mPreChoice.GetChild(0).get());

    // Each deletes its own children once (the sanitizer sees a second).
    GetMetaClassDescription<DlgNodeChoices>()->Delete(source);
    // The source is already deleted, so this read holds up only if the copied choice has a
    // condition of its own.
    EXPECT_EQ(copied->GetNumConditions(), 1);
    GetMetaClassDescription<DlgNodeChoices>()->Delete(copy);
}

// The stream follows the order of the described bases, child part first. Swapping them in the
// description would change the stored form.
TEST_F(DlgNodeKindsTest, AChoiceStoresItsChildPartBeforeItsConditions)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgChoice>()),
                testing::ElementsAre("Baseclass_DlgChild", "Baseclass_DlgConditionSet"));
    DlgChoice choice;
    choice.GetID() = DlgObjID(7);
    choice.mName = Symbol("ask");
    choice.AddCondition(static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New()));
    const std::vector<uint8_t> bytes = Write(choice);
    // Casting to a base makes Write store that part alone. One part is matched at the start, after
    // the header, and the other at the end, which fixes their order without spelling out any
    // bytes.
    EXPECT_TRUE(StartsWith(AfterFirstBlockHeader(bytes), Write(static_cast<DlgChild&>(choice))));
    EXPECT_TRUE(EndsWith(bytes, Write(static_cast<DlgConditionSet&>(choice))));

    DlgChoice read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(7));
    EXPECT_EQ(read.mName, Symbol("ask"));
    ASSERT_EQ(read.GetNumConditions(), 1);
    // The class has to come back from the stream along with the data: a DlgConditionTime went in,
    // so one must come out.
    EXPECT_EQ(read.GetCondition(0)->GetMetaClassDescription(), GetMetaClassDescription<DlgConditionTime>());
}

// Chore puts its own members before its node base, the reverse of Idle in the next test, so the
// base's place can't be assumed to be the same for all kinds.
TEST_F(DlgNodeKindsTest, AChoreNodeStoresItsOwnMembersBeforeItsNodePart)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgNodeChore>()),
                testing::ElementsAre("mChore", "mPriority", "mLooping", "Baseclass_DlgNode"));
    // Masks a single bit, so the class's other flags may change without failing this.
    EXPECT_EQ(GetMetaClassDescription<DlgNodeChore>()->mFlags & 0x8u, 0x8u);
    DlgNodeChore defaults;
    EXPECT_FALSE(defaults.mChore.GetHandleObjectInfo());
    EXPECT_EQ(defaults.mPriority, 100);
    EXPECT_FALSE(defaults.mLooping);

    DlgNodeChore node;
    node.GetID() = DlgObjID(5);
    // 250 and true are not the defaults of 100 and false, so a member that the read leaves out
    // would show.
    node.mPriority = 250;
    node.mLooping = true;
    const std::vector<uint8_t> bytes = Write(node);
    EXPECT_TRUE(StartsWith(AfterFirstBlockHeader(bytes), Write(node.mChore)));
    EXPECT_TRUE(EndsWith(bytes, Write(static_cast<DlgNode&>(node))));

    DlgNodeChore read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(5));
    EXPECT_EQ(read.mPriority, 250);
    EXPECT_TRUE(read.mLooping);
}

// Beside the member order, this checks that values equal to the defaults are written out and not
// left out of the stream.
TEST_F(DlgNodeKindsTest, AnIdleNodeStoresItsNodePartFirstAndItsDefaults)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<DlgNodeIdle>()),
                testing::ElementsAre("Baseclass_DlgNode", "mhIdle", "mOverrideOptionTime", "mOverrideOptionStyle",
                                     "mTransitionTimeOverride", "mTransitionStyleOverride", "mIdleSlot"));
    // Each flag bit is compared with what the member's name calls for, so it must be clear on the
    // others as well. mOverrideOptionTime, for one, must have 0x40 and not 0x20.
    for (MetaMemberDescription* m = GetMetaClassDescription<DlgNodeIdle>()->mFirstMember; m; m = m->mNext) {
        const std::string name = m->mName;
        const bool enumeration = name == "mOverrideOptionTime" || name == "mOverrideOptionStyle";
        EXPECT_EQ((m->mFlags & 0x40u) != 0, enumeration) << name;
        EXPECT_EQ((m->mFlags & 0x20u) != 0, name == "mTransitionStyleOverride" || name == "mIdleSlot") << name;
        if (!enumeration)
            continue;
        std::vector<std::pair<std::string, int>> values;
        for (MetaEnumDescription* e = m->GetEnumValues(); e; e = e->mNext)
            values.emplace_back(e->mName, e->mValue);
        // The order is the described one and not that of the numbers: eOverride, 2, comes before
        // eUseDefaults, 1.
        EXPECT_THAT(values, testing::ElementsAre(testing::Pair("eOverride", 2), testing::Pair("eUseDefaults", 1)));
    }

    DlgNodeIdle node;
    node.GetID() = DlgObjID(6);
    EXPECT_EQ(node.GetIdleGroupName(), Symbol(uint64_t(0)));
    const std::vector<uint8_t> bytes = Write(node);
    EXPECT_TRUE(StartsWith(AfterFirstBlockHeader(bytes), Write(static_cast<DlgNode&>(node))));

    // A new node's values are stored and read back over other values.
    DlgNodeIdle read;
    // None of these is a default. If the stream left defaults out, they would survive the read;
    // instead 3.0 must become 0.25, 9 must become 4 and 7 must become 1.
    read.mOverrideOptionTime = DlgNodeIdle::eOverride;
    read.mOverrideOptionStyle = DlgNodeIdle::eOverride;
    read.mTransitionTimeOverride = 3.0f;
    read.mTransitionStyleOverride = 9;
    read.mIdleSlot = 7;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(6));
    EXPECT_EQ(read.mOverrideOptionTime, DlgNodeIdle::eUseDefaults);
    EXPECT_EQ(read.mOverrideOptionStyle, DlgNodeIdle::eUseDefaults);
    EXPECT_EQ(read.mTransitionTimeOverride, 0.25f);
    EXPECT_EQ(read.mTransitionStyleOverride, 4);
    EXPECT_EQ(read.mIdleSlot, 1);
}

// A context that says when it goes.
class CountedContext : public DlgContext {
public:
    explicit CountedContext(bool* gone) : mpGone(gone) {}
    ~CountedContext() override { *mpGone = true; }
    // Belongs to the caller and has to outlive the context, whose destructor writes through it.
    bool* mpGone;
};

// Makes and drops an instance of each node kind, and of one child in each of its sets. After each,
// the context's reference count must be back at 1 and the node's weak count at 0, or something
// still holds on to them.
TEST_F(DlgNodeKindsTest, InstancesAreMadeByTheRunTimeWhichMakesBaseChildInstances)
{
    // Declared before the context, so it is still there if the context is destroyed at the end of
    // the scope.
    bool gone = false;
    Ptr<DlgContext> context(new CountedContext(&gone));
    const Handle<Dlg> dlg;
    std::vector<OwnedNode> nodes;
    for (const KindRow& row : kKinds)
        nodes.emplace_back(row.info().mpFactory->CreateNode().get());
    for (OwnedNode& node : nodes) {
        SCOPED_TRACE(node->GetType());
        // Every kind makes its instance, initialised.
        Ptr<DlgNodeInstance> made = node->CreateInstance(context, dlg);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetNode().get(), node.get());
        // The expected key is the node's ID as a symbol with a fixed text joined on, so it changes
        // with the ID.
        EXPECT_EQ(node->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex),
                  Symbol(node->GetID().mID).Concat("vis died off"));
        made.reset();
        EXPECT_EQ(context->GetRefCount(), 1);
        // The slot stays once the instance has gone; its count, not a null slot, tells that no
        // weak pointer is left.
        ASSERT_NE(node->GetWeakPointerSlot(), nullptr);
        EXPECT_EQ(node->GetWeakPointerSlot()->mCount, 0);
        // A new array for each node, because GetChildSets appends and a shared one would still
        // hold the sets of earlier nodes.
        DCArray<Ptr<DlgChildSet>> sets;
        node->GetChildSets(sets);
        for (const Ptr<DlgChildSet>& set : sets) {
            MetaClassDescription* type = set->GetChildMetaClassDescription();
            // New answers the whole object without a type. CastToBaseClass finds the DlgChild part
            // in it, which need not lie at the same address.
            auto* child =
                static_cast<DlgChild*>(type->CastToBaseClass(type->New(), GetMetaClassDescription<DlgChild>()));
            // The ID comes first, because the instance is made with it and has to answer it below.
            child->NewID();
            set->AddChild(child);
            // Hides the node instance of the same name, which was reset above.
            Ptr<DlgChildInstance> made = child->CreateInstance(context, dlg, node.get(), child->GetID());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetChild(), child);
            EXPECT_EQ(made->GetChildID(), child->GetID());
            made.reset();
            EXPECT_EQ(context->GetRefCount(), 1);
            EXPECT_EQ(node->GetWeakPointerSlot()->mCount, 0);
        }
    }
    // The nodes go first and the context must survive them. It then goes with this last reference,
    // which shows that no instance has kept one.
    nodes.clear();
    EXPECT_FALSE(gone);
    context.reset();
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace dlg_test
