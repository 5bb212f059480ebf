/*
 * Checks the node kinds with few or no members of their own, mostly through one table that gives
 * each kind's described members, a function that changes them and one that checks their defaults.
 * Three tests loop over the table: one stores defaults, one stores changed values, and one stores
 * each node together with its class. The other tests take single kinds for what the table can't
 * show: exact bytes at the end of a stream, a jump's separate values, a wait's conditions, a
 * text's language reference and the script kind's shared blocking default.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

class DlgSimpleKindsTest : public DlgTest {};

using Values = std::vector<std::pair<std::string, int>>;

// A member after the node part: its name, flags and named values in their
// registered order.
struct Member {
    std::string name;
    // Holds just the bits in 0x70; the others are masked off when the list is built, so they are
    // not compared.
    uint32_t flags;
    Values values;
};

// Checks that the first member is the node base and lists those after it. It therefore suits kinds
// that describe their base first, and not one like Chore, which has it last.
std::vector<Member> MembersAfterTheNodePart(MetaClassDescription* type)
{
    std::vector<Member> out;
    MetaMemberDescription* m = type->mFirstMember;
    EXPECT_EQ(std::string(m->mName), "Baseclass_DlgNode");
    EXPECT_EQ(m->mFlags & eMetaMember_BaseClass, uint32_t(eMetaMember_BaseClass));
    for (m = m->mNext; m; m = m->mNext) {
        Values values;
        // The test of 0x40 sits in the loop's condition, so a member without that bit gets an
        // empty list whatever GetEnumValues answers.
        for (MetaEnumDescription* e = m->GetEnumValues(); e && (m->mFlags & 0x40); e = e->mNext)
            values.emplace_back(e->mName, e->mValue);
        out.push_back({m->mName, m->mFlags & 0x70u, values});
    }
    return out;
}

// ElementsAreArray needs this to match a row. The named values are compared in order, so the same
// pairs in another order are not equal.
bool operator==(const Member& a, const Member& b)
{
    return a.name == b.name && a.flags == b.flags && a.values == b.values;
}
// GoogleTest finds this by the argument's namespace and uses it in failure messages, in place of a
// dump of bytes.
void PrintTo(const Member& m, std::ostream* os)
{
    *os << m.name << " flags " << m.flags << " with " << m.values.size() << " values";
}

// An unchecked downcast, so the caller must know the class. The table's functions can rely on it
// because each is called with a node made from its own row's type.
template <class Kind>
Kind& As(DlgNode& node)
{
    return static_cast<Kind&>(node);
}

// What the looping tests need to know about one kind. The functions take a plain DlgNode so that
// all kinds fit one table, and they capture nothing, which lets them be stored as function
// pointers.
struct DefaultsRow {
    const char* kind;
    MetaClassDescription* (*type)();
    // The members after the node base, in described order. An empty list says that the kind must
    // add none.
    std::vector<Member> members;
    // Sets every own member off its default, but texts and handles: an empty
    // one read keeps the value it reads over.
    void (*scramble)(DlgNode&);
    // Called on a new node, and again on a scrambled one after the default bytes were read over
    // it.
    void (*expectDefaults)(DlgNode&);
};

// In described order, highest number first, as the member lists are compared place by place.
const Values kJumpBehaviors = {{"eReturn", 3}, {"eJumpExecuteAndReturn", 2}, {"eJumpAndExecute", 1}};
const Values kVisibilityBehaviors = {{"eReturn", 3}, {"eObeyVisibility", 2}, {"eIgnoreVisibility", 1}};

// The first field must equal the class info's name. Exit and Marker have no members of their own,
// so their functions do nothing and those rows test the node part alone.
const DefaultsRow kDefaults[] = {
    {"Exit", &GetMetaClassDescription<DlgNodeExit>, {}, [](DlgNode&) {}, [](DlgNode&) {}},
    {"Marker", &GetMetaClassDescription<DlgNodeMarker>, {}, [](DlgNode&) {}, [](DlgNode&) {}},
    {"Jump",
     &GetMetaClassDescription<DlgNodeJump>,
     {{"mJumpToLink", 0x20, {}},
      {"mJumpToName", 0, {}},
      {"mJumpTargetClass", 0x40, {{"eToParent", 2}, {"eToName", 1}}},
      {"mJumpBehavior", 0x40, kJumpBehaviors},
      {"mVisibilityBehavior", 0x40, kVisibilityBehaviors},
      {"mhJumpToDlg", 0, {}}},
     [](DlgNode& node) {
         auto& jump = As<DlgNodeJump>(node);
         // The link's type is set as well as its ID, because the read has to bring back both: a
         // null ID and eUnspecified.
         jump.mJumpToLink = DlgNodeLink(DlgObjID(77), DlgNodeLink::eData);
         jump.mJumpToName = Symbol("landing");
         jump.mJumpTargetClass = DlgNodeJump::eToParent;
         jump.mJumpBehavior = DlgNodeJump::eReturn;
         jump.mVisibilityBehavior = DlgNodeJump::eObeyVisibility;
     },
     [](DlgNode& node) {
         auto& jump = As<DlgNodeJump>(node);
         EXPECT_TRUE(jump.mJumpToLink.GetID().IsNull());
         EXPECT_EQ(jump.mJumpToLink.mRequiredCCType, DlgNodeLink::eUnspecified);
         EXPECT_EQ(jump.mJumpToName, Symbol(uint64_t(0)));
         // By the lists above, these three are eToName, eJumpAndExecute and eIgnoreVisibility.
         EXPECT_EQ(jump.mJumpTargetClass, 1);
         EXPECT_EQ(jump.mJumpBehavior, 1);
         EXPECT_EQ(jump.mVisibilityBehavior, 1);
         EXPECT_FALSE(jump.mhJumpToDlg.GetHandleObjectInfo());
     }},
    {"Logic",
     &GetMetaClassDescription<DlgNodeLogic>,
     {{"mRule", 0, {}}},
     [](DlgNode& node) { As<DlgNodeLogic>(node).mRule.mFlags = Flags(0x23); },
     [](DlgNode& node) {
         EXPECT_TRUE(As<DlgNodeLogic>(node).mRule.mName.empty());
         // The default is 3. The 0x23 set by the function above has one bit more, 0x20, which the
         // read must clear.
         EXPECT_EQ(As<DlgNodeLogic>(node).mRule.mFlags.mFlags, 3u);
         EXPECT_TRUE(As<DlgNodeLogic>(node).mRule.IsEmpty());
     }},
    {"Script",
     &GetMetaClassDescription<DlgNodeScript>,
     {{"mScriptText", 0x20, {}}, {"mbBlocking", 0, {}}, {"mbExecuteOnInstanceRetire", 0, {}}},
     [](DlgNode& node) {
         As<DlgNodeScript>(node).mbBlocking = true;
         As<DlgNodeScript>(node).mbExecuteOnInstanceRetire = true;
     },
     [](DlgNode& node) {
         EXPECT_TRUE(As<DlgNodeScript>(node).mScriptText.empty());
         // A new node takes this from the shared blocking default, so the row holds only while
         // that default is false.
         EXPECT_FALSE(As<DlgNodeScript>(node).mbBlocking);
         EXPECT_FALSE(As<DlgNodeScript>(node).mbExecuteOnInstanceRetire);
     }},
    {"Start",
     &GetMetaClassDescription<DlgNodeStart>,
     {{"m_outputIndex", 0, {}}},
     [](DlgNode& node) { As<DlgNodeStart>(node).m_outputIndex = 3; },
     [](DlgNode& node) { EXPECT_EQ(As<DlgNodeStart>(node).m_outputIndex, 10000); }},
    {"Text",
     &GetMetaClassDescription<DlgNodeText>,
     {{"mLangResProxy", 0x20, {}}},
     [](DlgNode& node) { As<DlgNodeText>(node).mLangResProxy = LanguageResProxy(42); },
     [](DlgNode& node) { EXPECT_EQ(uint32_t(As<DlgNodeText>(node).mLangResProxy.mID), 0u); }},
    {"Wait",
     &GetMetaClassDescription<DlgNodeWait>,
     {{"Baseclass_DlgConditionSet", eMetaMember_BaseClass, {}}},
     [](DlgNode& node) {
         // Reading a node without conditions has to remove this one: the count is expected to be 0
         // afterwards, not 1.
         As<DlgNodeWait>(node).AddCondition(
             static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New()));
     },
     [](DlgNode& node) { EXPECT_EQ(As<DlgNodeWait>(node).GetNumConditions(), 0); }},
    {"Notes",
     &GetMetaClassDescription<DlgNodeNotes>,
     {{"mNoteText", 0x20, {}}},
     [](DlgNode&) {},
     [](DlgNode& node) { EXPECT_TRUE(As<DlgNodeNotes>(node).mNoteText.empty()); }},
    {"Cancel Choices",
     &GetMetaClassDescription<DlgNodeCancelChoices>,
     {{"mCancelGroup", 0x20, {}}},
     [](DlgNode& node) { As<DlgNodeCancelChoices>(node).mCancelGroup = 4; },
     [](DlgNode& node) { EXPECT_EQ(As<DlgNodeCancelChoices>(node).mCancelGroup, 1); }},
};

// Makes a node from nothing but its description. New gives the whole object, and the cast moves to
// its DlgNode part, so kinds with a second base, such as Wait, work too.
OwnedNode NewNode(MetaClassDescription* type)
{
    return OwnedNode(static_cast<DlgNode*>(type->CastToBaseClass(type->New(), GetMetaClassDescription<DlgNode>())));
}

// For each kind, checks the description and the defaults of a new node, then reads that node's
// bytes over a changed one and expects the defaults again.
TEST_F(DlgSimpleKindsTest, EachKindStoresItsDefaultsAfterItsNodePartAndReadsThemBack)
{
    for (const DefaultsRow& row : kDefaults) {
        SCOPED_TRACE(row.kind);
        MetaClassDescription* type = row.type();
        EXPECT_EQ(type->mFlags & 0x8u, 0x8u);
        EXPECT_THAT(MembersAfterTheNodePart(type), testing::ElementsAreArray(row.members));

        OwnedNode defaults = NewNode(type);
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults->GetClassInfo()->mName, Symbol(row.kind));
        row.expectDefaults(*defaults);
        defaults->GetID() = DlgObjID(12);
        const std::vector<uint8_t> bytes = WriteNode(*defaults);

        // Read over other values, a new node's values come back.
        OwnedNode read = NewNode(type);
        row.scramble(*read);
        // Starts as true, so a ReadNode that never sets it is noticed as well.
        bool failed = true;
        EXPECT_EQ(ReadNode(*read, bytes, &failed), eMetaOp_Succeed);
        EXPECT_FALSE(failed);
        EXPECT_EQ(read->GetID(), DlgObjID(12));
        row.expectDefaults(*read);
        // Writing again and comparing bytes also covers what the row's function doesn't look at,
        // such as the node part.
        EXPECT_EQ(WriteNode(*read), bytes);
    }
    EXPECT_THAT(Texts(), testing::IsEmpty());
}

// The other way round from the test above: changed values are read into new nodes. Comparing bytes
// serves all rows without a second set of checks.
TEST_F(DlgSimpleKindsTest, ChangedMembersRoundTrip)
{
    for (const DefaultsRow& row : kDefaults) {
        SCOPED_TRACE(row.kind);
        OwnedNode changed = NewNode(row.type());
        row.scramble(*changed);
        const std::vector<uint8_t> bytes = WriteNode(*changed);
        OwnedNode read = NewNode(row.type());
        EXPECT_EQ(ReadNode(*read, bytes), eMetaOp_Succeed);
        EXPECT_EQ(WriteNode(*read), bytes);
    }
    // The table's functions leave texts alone, so the three kinds that have one are tested
    // separately here.
    DlgNodeScript script;
    script.mScriptText = "print(1)";
    DlgNodeScript readScript;
    EXPECT_EQ(Read(readScript, Write(script)), eMetaOp_Succeed);
    EXPECT_EQ(readScript.mScriptText, "print(1)");
    DlgNodeNotes notes;
    notes.mNoteText = "cut this";
    DlgNodeNotes readNotes;
    EXPECT_EQ(Read(readNotes, Write(notes)), eMetaOp_Succeed);
    EXPECT_EQ(readNotes.mNoteText, "cut this");
    DlgNodeLogic logic;
    logic.mRule.mName = "on the bridge";
    DlgNodeLogic readLogic;
    EXPECT_EQ(Read(readLogic, Write(logic)), eMetaOp_Succeed);
    EXPECT_EQ(readLogic.mRule.mName, "on the bridge");
}

// Nodes are stored in a dialog as their class, then their data.
TEST_F(DlgSimpleKindsTest, EachKindRoundTripsAsATypedValue)
{
    for (const DefaultsRow& row : kDefaults) {
        SCOPED_TRACE(row.kind);
        OwnedNode node = NewNode(row.type());
        row.scramble(*node);
        node->GetID() = DlgObjID(5);
        MetaStreamMemory writer;
        ASSERT_TRUE(SerializeTypedValue(&writer, node.get()));

        MetaStreamMemory reader(writer.GetBytes().data(), writer.GetBytes().size());
        String problem;
        // The reader is told no more than DlgNode and has to find the class in the stream, then
        // make that kind. If it can't, it answers null and the text in problem goes into the
        // failure message.
        OwnedNode read(static_cast<DlgNode*>(ReadTypedValue(&reader, GetMetaClassDescription<DlgNode>(), problem)));
        ASSERT_NE(read, nullptr) << problem.c_str();
        EXPECT_EQ(read->GetMetaClassDescription(), row.type());
        EXPECT_EQ(read->GetID(), DlgObjID(5));
        EXPECT_EQ(WriteNode(*read), WriteNode(*node));
        // Nothing may be left over, or whatever follows a node in a stream would be read from the
        // wrong place.
        EXPECT_EQ(reader.GetRemaining(), 0u);
    }
}

// Fixes real bytes. A round trip alone would still pass if writing and reading both changed their
// width or byte order.
TEST_F(DlgSimpleKindsTest, StartAndCancelChoicesEndTheirStreamWithTheirOneNumber)
{
    DlgNodeStart start;
    // The default output index is 10000, or 0x2710, stored in four bytes with the lowest first:
    // 0x10, 0x27, 0, 0.
    EXPECT_TRUE(EndsWith(Write(start), {0x10, 0x27, 0, 0}));
    DlgNodeCancelChoices cancel;
    // The default cancel group, 1, in the same four-byte form.
    EXPECT_TRUE(EndsWith(Write(cancel), {1, 0, 0, 0}));
}

// The two behaviors get different numbers, 2 and 3, the reverse of those in the table, so a read
// that swapped them would be seen here.
TEST_F(DlgSimpleKindsTest, AJumpKeepsItsTargetNameAndBehaviors)
{
    DlgNodeJump jump;
    jump.mJumpToLink = DlgNodeLink(DlgObjID(77), DlgNodeLink::eData);
    jump.mJumpToName = Symbol("landing");
    jump.mJumpTargetClass = DlgNodeJump::eToParent;
    jump.mJumpBehavior = DlgNodeJump::eJumpExecuteAndReturn;
    jump.mVisibilityBehavior = DlgNodeJump::eReturn;
    DlgNodeJump read;
    EXPECT_EQ(Read(read, Write(jump)), eMetaOp_Succeed);
    EXPECT_EQ(read.mJumpToLink.GetID(), DlgObjID(77));
    EXPECT_EQ(read.mJumpToLink.mRequiredCCType, DlgNodeLink::eData);
    EXPECT_EQ(read.mJumpToName, Symbol("landing"));
    EXPECT_EQ(read.mJumpTargetClass, 2);
    EXPECT_EQ(read.mJumpBehavior, 2);
    EXPECT_EQ(read.mVisibilityBehavior, 3);
}

// Wait has two bases, the node and the condition set. The test covers their order in the stream,
// what each answers about the whole object, and the ownership of the conditions.
TEST_F(DlgSimpleKindsTest, AWaitNodeStoresItsNodePartThenItsConditions)
{
    DlgNodeWait wait;
    wait.GetID() = DlgObjID(3);
    auto* condition = static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New());
    condition->GetID() = DlgObjID(31);
    wait.AddCondition(condition);
    // Either base answers the node's own description and whole object.
    DlgConditionSet& conditions = wait;
    EXPECT_EQ(conditions.GetMetaClassDescription(), GetMetaClassDescription<DlgNodeWait>());
    EXPECT_EQ(conditions.GetObjectAddress(), static_cast<DlgNode&>(wait).GetObjectAddress());

    const std::vector<uint8_t> bytes = Write(wait);
    EXPECT_TRUE(StartsWith(AfterFirstBlockHeader(bytes), Write(static_cast<DlgNode&>(wait))));
    // Matching one part at each end shows their order without fixing the length of either.
    EXPECT_TRUE(EndsWith(bytes, Write(static_cast<DlgConditionSet&>(wait))));

    DlgNodeWait read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(3));
    ASSERT_EQ(read.GetNumConditions(), 1);
    EXPECT_EQ(read.GetCondition(0)->GetID(), DlgObjID(31));

    // A copy owns copies of the conditions.
    auto* copy = static_cast<DlgNodeWait*>(CopyDlgObject(&wait, GetMetaClassDescription<DlgNodeWait>()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetNumConditions(), 1);
    EXPECT_NE(copy->GetCondition(0), condition);
    // Just the copy is deleted by hand. The two local nodes go at the end of the test, each with
    // its own condition.
    GetMetaClassDescription<DlgNodeWait>()->Delete(copy);
}

TEST_F(DlgSimpleKindsTest, ATextNodeCollectsItsOneReferenceEvenWhenEmpty)
{
    DlgNodeText text;
    // Declared after the node, so it is destroyed before the node whose member it points to.
    Set<Ptr<LanguageResProxy>> references;
    EXPECT_EQ(text.CollectLanguageResources(references), 1);
    ASSERT_EQ(references.size(), 1u);
    // The entry is the node's own member and not a copy, so it can be used only while the node
    // lives.
    EXPECT_EQ(references.begin()->get(), &text.mLangResProxy);

    // The other kinds here hold none.
    DlgNodeJump jump;
    DlgNodeNotes notes;
    EXPECT_EQ(jump.CollectLanguageResources(references), 0);
    EXPECT_EQ(notes.CollectLanguageResources(references), 0);
    // Still the text node's single entry: calls add to the set without clearing it, and these two
    // had nothing to add.
    EXPECT_EQ(references.size(), 1u);
}

// Puts the blocking default back as the test found it.
class BlockingDefault {
public:
    // The old default is saved in the initialiser list, which runs before the body changes it.
    explicit BlockingDefault(bool blocking) : mOld(DlgNodeScript::GetBlockingDefault())
    {
        DlgNodeScript::SetBlockingDefault(blocking);
    }
    // Runs on each way out of the scope, an early return by a failed ASSERT included, so the
    // changed default doesn't leak into later tests.
    ~BlockingDefault() { DlgNodeScript::SetBlockingDefault(mOld); }

private:
    bool mOld;
};

// The default is one value shared by the class and is read when a node is made. The nodes before,
// after and later are made under false, true and false, and each has to keep what it got.
TEST_F(DlgSimpleKindsTest, AScriptNodeBlocksAsTheDefaultSaidWhenItWasMade)
{
    // The test counts on starting from false, so a default left on by an earlier test fails here
    // first.
    EXPECT_FALSE(DlgNodeScript::GetBlockingDefault());
    DlgNodeScript before;
    EXPECT_FALSE(before.mbBlocking);
    {
        BlockingDefault on(true);
        DlgNodeScript after;
        EXPECT_TRUE(after.mbBlocking);
        // Nodes from the factory have to follow the default too, not just those constructed
        // directly.
        OwnedNode made(DlgNodeScript::ClassInfo().mpFactory->CreateNode().get());
        EXPECT_TRUE(As<DlgNodeScript>(*made).mbBlocking);
        EXPECT_FALSE(before.mbBlocking);
        // A copy takes its source's value, not the default.
        DlgNodeScript copy(before);
        EXPECT_FALSE(copy.mbBlocking);
        // A copy by description must also carry false, although a node newly made at this point
        // would start with true.
        auto* described = static_cast<DlgNodeScript*>(CopyDlgObject(&before, GetMetaClassDescription<DlgNodeScript>()));
        ASSERT_NE(described, nullptr);
        EXPECT_FALSE(described->mbBlocking);
        GetMetaClassDescription<DlgNodeScript>()->Delete(described);

        // Set directly while the guard is still alive. The guard's destructor then sets false
        // again, the value it saved, so the check after the scope holds.
        DlgNodeScript::SetBlockingDefault(false);
        DlgNodeScript later;
        EXPECT_FALSE(later.mbBlocking);
        EXPECT_TRUE(after.mbBlocking);
    }
    EXPECT_FALSE(DlgNodeScript::GetBlockingDefault());
}

} // namespace
} // namespace dlg_test
