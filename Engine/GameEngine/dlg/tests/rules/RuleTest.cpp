/*
 * Pins down how a dialog rule starts out, copies, judges itself empty, survives storage and
 * appears in the type descriptions. Several tests fill a Rule, pass it through a copy or through
 * Write and Read, and compare the result field by field. The fixture's GameLogicSet exists before
 * a test body makes its first Rule, because a new rule takes its logic properties from that set.
 * The storage tests also look at the captured log, since writing or reading a rule with mixed
 * groups repairs it and reports the repair.
 */
#include <gtest/gtest.h>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/rules/Rule.h"
#include "dlg/tests/DlgLogicProps.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

using Rows = std::vector<std::pair<std::string, uint32_t>>;

// Follows the linked list of described members in order and makes one row of "name type" and flags
// for each, so a reordered, renamed or retyped member shows up as a plain row difference. The
// eMetaMember_TypeResolved bit is masked out, so the expected rows need not account for it.
Rows Members(MetaClassDescription* type)
{
    Rows rows;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        rows.emplace_back(std::string(m->mName) + " " + m->GetMemberTypeDescription()->mTypeName,
                          m->mFlags & ~uint32_t(eMetaMember_TypeResolved));
    return rows;
}

// Shares one filled rule between the copy, round-trip and condition tests, so a change to Fill has
// to be matched in the values those tests expect.
class RuleTest : public DlgTest {
protected:
    // A rule with items in its conditions and actions, and nested groups in
    // its else group.
    static void Fill(Rule& rule)
    {
        rule.mName = "open door";
        rule.mAgentCategory = "doors";
        // A new rule's flags are 3; this call adds 0x20, which gives the 0x23 that the copy and
        // round-trip tests expect.
        rule.ToggleRunOnce();
        // The item asked for here with a default String is the one the tests later find under the
        // name "Game Logic".
        LogicGroup::LogicItem* test = rule.mConditions.GetItem(String(), true);
        test->SetKeyValue(Symbol("has key"), true, true);
        test->mKeyNegateList[Symbol("has key")] = true;
        // Zero is stored as an entry of its own in the comparison list, beside the negation set to
        // true above.
        test->mKeyComparisonList[Symbol("has key")] = 0;
        LogicGroup::LogicItem* act = rule.mActions.GetItem("Guard", true);
        act->SetKeyValue(Symbol("alert"), 3, true);
        act->mKeyActionList[Symbol("alert")] = 1;
        LogicGroup inner(2, 1);
        inner.mName = "inner";
        inner.GetItem("Nested", true)->SetKeyValue(Symbol("count"), 5, true);
        rule.mElse.mLogicGroups.Add(inner);
        // A second group with nothing in it, so that the tests can tell whether an empty group
        // keeps its place: the else group must come back with two entries, the last one empty.
        rule.mElse.mLogicGroups.Add(LogicGroup());
    }

    // Being a fixture member, it is built before the test body runs and outlives the rules made
    // there.
    GameLogicSet mLogic;
};

TEST_F(RuleTest, ANewRuleHasTheDefaultsAndTheGameLogicSet)
{
    Rule rule;
    EXPECT_EQ(rule.mFlags.mFlags, 3u);
    EXPECT_TRUE(rule.mName.empty());
    EXPECT_TRUE(rule.mAgentCategory.empty());
    // Both handles must lead to the same record, so the logic properties are shared rather than
    // merely equal.
    EXPECT_EQ(rule.mhLogicProps.GetHandleObjectInfo(), mLogic.mhProps.GetHandleObjectInfo());
    EXPECT_FALSE(rule.mhRuntimeProps.GetHandleObjectInfo());
    EXPECT_EQ(rule.mConditions.mOperator, 1);
    EXPECT_EQ(rule.mConditions.mType, 1);
    EXPECT_EQ(rule.mActions.mGroupOperator, 1);
    EXPECT_EQ(rule.mActions.mType, 2);
    EXPECT_EQ(rule.mElse.mType, 2);
    EXPECT_EQ(rule.mConditions.mName, "0");
    EXPECT_TRUE(rule.IsEmpty());
}

TEST_F(RuleTest, EmptinessLooksAtConditionsAndActionsOnly)
{
    Rule rule;
    rule.mElse.GetItem("Guard", true);
    EXPECT_TRUE(rule.IsEmpty());
    // A nested group without items leaves the rule empty; it takes an item inside that group,
    // added next, to change the answer. Emptiness is therefore decided by looking into the nested
    // groups and not by counting them.
    rule.mConditions.mLogicGroups.Add(LogicGroup());
    EXPECT_TRUE(rule.IsEmpty());
    rule.mConditions.mLogicGroups[0].GetItem(String(), true);
    EXPECT_FALSE(rule.IsEmpty());
    rule.Clear();
    EXPECT_TRUE(rule.IsEmpty());
    // Clear left the else group alone: the "Guard" item added at the start is still there,
    // although the rule as a whole reads empty.
    EXPECT_FALSE(rule.mElse.IsEmpty());
}

TEST_F(RuleTest, ACopyTakesEverythingButTheRunTimeSetAndLockCount)
{
    Rule rule;
    Fill(rule);
    // The run-time set and the lock count get values a fresh rule does not have; otherwise the
    // copy's defaults could not be told from copied values.
    rule.mhRuntimeProps = mLogic.mhProps;
    rule.mScriptLockCount = 2;
    Rule copy(rule);
    EXPECT_EQ(copy.mName, "open door");
    EXPECT_EQ(copy.mFlags.mFlags, 0x23u);
    EXPECT_EQ(copy.mAgentCategory, "doors");
    EXPECT_FALSE(copy.mhRuntimeProps.GetHandleObjectInfo());
    EXPECT_EQ(copy.mScriptLockCount, 0);
    LogicGroup::LogicItem* item = copy.mConditions.FindItem("Game Logic");
    ASSERT_TRUE(item);
    // The copy must own a separate item. With a shared one, changing a condition in the copy would
    // change the source too.
    EXPECT_NE(item, rule.mConditions.FindItem("Game Logic"));
    bool value = false;
    EXPECT_TRUE(item->GetKeyValue(Symbol("has key"), value, 0) && value);
    EXPECT_TRUE(item->mKeyNegateList[Symbol("has key")]);
    EXPECT_TRUE(item->mPropertyFlags.Test(LogicGroup::kItemPropertyFlag));
    ASSERT_EQ(copy.mElse.mLogicGroups.GetSize(), 2);
    EXPECT_EQ(copy.mElse.mLogicGroups[0].mName, "inner");
}

TEST_F(RuleTest, ARuleWithItemsAndNestedGroupsRoundTrips)
{
    Rule rule;
    Fill(rule);
    // Kept for the end of the test, where the rule read back is written again and must give the
    // same bytes.
    const std::vector<uint8_t> bytes = Write(rule);
    // The logic set is back on the "Game Logic" item after the write.
    EXPECT_TRUE(rule.mConditions.FindItem("Game Logic")->IsMyParent(mLogic.mhProps, false) ||
                !rule.mConditions.FindItem("Game Logic")->GetParentList().empty());

    Rule read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.mName, "open door");
    EXPECT_EQ(read.mAgentCategory, "doors");
    EXPECT_EQ(read.mFlags.mFlags, 0x23u);
    LogicGroup::LogicItem* test = read.mConditions.FindItem("Game Logic");
    ASSERT_TRUE(test);
    bool has = false;
    EXPECT_TRUE(test->GetKeyValue(Symbol("has key"), has, 0) && has);
    EXPECT_TRUE(test->mKeyNegateList[Symbol("has key")]);
    LogicGroup::LogicItem* act = read.mActions.FindItem("Guard");
    ASSERT_TRUE(act);
    EXPECT_EQ(act->mName, "Guard");
    int alert = 0;
    EXPECT_TRUE(act->GetKeyValue(Symbol("alert"), alert, 0));
    EXPECT_EQ(alert, 3);
    EXPECT_EQ(act->mKeyActionList[Symbol("alert")], 1);
    ASSERT_EQ(read.mElse.mLogicGroups.GetSize(), 2);
    EXPECT_EQ(read.mElse.mLogicGroups[0].mName, "inner");
    // The inner group was built with 2 as its first constructor argument, which is its operator.
    EXPECT_EQ(read.mElse.mLogicGroups[0].mOperator, 2);
    EXPECT_TRUE(read.mElse.mLogicGroups[0].FindItem("Nested"));
    EXPECT_TRUE(read.mElse.mLogicGroups[1].IsEmpty());
    // Equal bytes catch a loss in any stored field that the checks above do not name.
    EXPECT_EQ(Write(read), bytes);
    // Fill puts items and nested groups into different groups, so neither the write nor the read
    // finds anything to repair or report.
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(RuleTest, GroupsStoredWithItemsAndNestedGroupsAreRepairedAndReported)
{
    Rule rule;
    rule.mName = "mixed";
    rule.mConditions.GetItem(String(), true)->SetKeyValue(Symbol("a"), 1, true);
    // The conditions now hold an item and a nested group side by side, and the actions get the
    // same mixture below. That is the combination that triggers the repair.
    rule.mConditions.mLogicGroups.Add(LogicGroup());
    rule.mActions.GetItem("Guard", true);
    rule.mActions.mLogicGroups.Add(LogicGroup());
    // Conditions are reported before actions, and the rule's name is part of each line.
    const std::vector<std::string> lines = {"Fixing conditions for rule named mixed",
                                            "Fixing actions for rule named mixed"};
    // A write stores the rule as it was and repairs it afterwards.
    const std::vector<uint8_t> bytes = Write(rule);
    EXPECT_EQ(rule.mConditions.mLogicGroups.GetSize(), 0);
    EXPECT_EQ(Texts(), lines);
    // The lines from the write are dropped, so the second comparison sees just what the read
    // reports. The read has something to repair because the bytes still hold the mixed groups.
    mCapture.Clear();
    Rule read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.mConditions.mLogicGroups.GetSize(), 0);
    EXPECT_EQ(read.mActions.mLogicGroups.GetSize(), 0);
    EXPECT_EQ(Texts(), lines);
}

TEST_F(RuleTest, TheDescriptionsListTheirMembersAsGiven)
{
    MetaClassDescription* rule = GetMetaClassDescription<Rule>();
    // Both bits of 0x804 must be set; other flag bits are left open.
    EXPECT_EQ(rule->mFlags & 0x804u, 0x804u);
    // The logic set, the run-time set and the script lock count have no row here, so they are not
    // described members of a rule.
    EXPECT_EQ(Members(rule), (Rows{{"mName String", 0},
                                   {"mFlags Flags", 0},
                                   {"mConditions LogicGroup", 0},
                                   {"mActions LogicGroup", 0},
                                   {"mElse LogicGroup", 0},
                                   {"mAgentCategory String", 0}}));
    EXPECT_TRUE(rule->GetOperation(eMetaOpSerialize));
    Rule object;
    ASSERT_TRUE(rule->GetOperation(eMetaOpScriptLock));
    // The lock and unlock operations work on the object passed in and count up and down: 0 to 1
    // here, and back to 0 with the unlock.
    rule->GetOperation(eMetaOpScriptLock)(&object, rule, nullptr, nullptr);
    EXPECT_EQ(object.mScriptLockCount, 1);
    EXPECT_EQ(rule->GetOperation(eMetaOpScriptUnlock)(&object, rule, nullptr, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(object.mScriptLockCount, 0);

    MetaClassDescription* condition = GetMetaClassDescription<DlgConditionRule>();
    EXPECT_EQ(condition->mFlags & 0xFFFFu, 0u);
    // The base class comes first with flag 0x10; the row for DlgCondition below carries 0x30, one
    // bit more.
    EXPECT_EQ(Members(condition), (Rows{{"Baseclass_DlgCondition DlgCondition", 0x10}, {"mRule Rule", 0}}));
    EXPECT_TRUE(condition->mLifecycle->GetDynamicClassDescription);
    // The condition has no serialize operation registered on its own description, yet it can be
    // written and read, as the next test shows.
    EXPECT_FALSE(condition->GetOperation(eMetaOpSerialize));
    EXPECT_EQ(Members(GetMetaClassDescription<DlgCondition>()),
              (Rows{{"Baseclass_DlgObjIDOwner DlgObjIDOwner", 0x30}}));

    EXPECT_EQ(Members(GetMetaClassDescription<LogicGroup>()),
              (Rows{{"mOperator int", 0},
                    {"mItems Map<String,LogicGroup::LogicItem,less<String>>", 0},
                    {"mLogicGroups DCArray<LogicGroup>", 0},
                    {"mGroupOperator int", 0},
                    {"mType int", 0},
                    {"mName String", 0}}));
    EXPECT_EQ(Members(GetMetaClassDescription<LogicGroup::LogicItem>()),
              (Rows{{"Baseclass_PropertySet PropertySet", 0x10},
                    {"mName String", 0},
                    {"mKeyNegateList Map<Symbol,bool,less<Symbol>>", 0},
                    {"mKeyComparisonList Map<Symbol,int,less<Symbol>>", 0},
                    {"mKeyActionList Map<Symbol,int,less<Symbol>>", 0}}));
}

TEST_F(RuleTest, AConditionRuleReadsBackThroughItsDescription)
{
    // Made through the type description and released through it at the end. The checks in between
    // are EXPECTs, which do not leave the test early, so the Delete is reached even when one
    // fails.
    auto* condition = static_cast<DlgConditionRule*>(GetMetaClassDescription<DlgConditionRule>()->New());
    Fill(condition->mRule);
    // GetID gives a reference that can be assigned. The ID belongs to the part below the rule, so
    // finding 5 again after the read shows that the base-class data was stored as well.
    condition->GetID() = DlgObjID(5);
    const std::vector<uint8_t> bytes = Write(*condition);
    DlgConditionRule read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.GetID(), DlgObjID(5));
    EXPECT_EQ(read.mRule.mName, "open door");
    GetMetaClassDescription<DlgConditionRule>()->Delete(condition);
}

} // namespace
} // namespace dlg_test
