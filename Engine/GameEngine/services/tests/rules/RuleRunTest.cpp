// Rules over the game-logic set: the branches, run-once marks in run-time
// sets (kept by saves), the console lines of running, deactivating, fixing
// and editing, and rule sets running in byte order of their names.

#include "dlg/seams/DlgServicesSeam.h"
#include "RulesTestSupport.h"
#include "services/rules/Rules.h"

namespace services_test {
namespace {

// Runs rules against the game-logic set and checks the values written, the console lines and
// whether a rule is still active. A rule is filled, given its logic set and, where marks matter,
// bound to a run-time set as if loaded from a file. Execute then picks a branch by the conditions,
// and a change made by a run-once rule is recorded in that run-time set. Rule sets are tested for
// their running order, their editing calls and the ownership of their rules, and the dialog
// services for testing and running a rule in separate steps.
class RuleRunTest : public RulesTest {
protected:
    // A rule loaded from "town.rules": it has its run-time set.
    static void Loaded(Rule& rule) { rule.BindRuntimeProps(String("town.rules")); }

    // Holds while "Gold" is 5; adds 1 to "Gold" and sets "Speed" to what it
    // is; else sets "Door" false.
    static void Fill(Rule& rule, const char* name)
    {
        rule.mName = name;
        Compare(*rule.mConditions.GetItem(String(), true), "Gold", 5);
        Act(AddItem(rule.mActions, "a"), "Gold", 1, 1);
        // Speed already is 2.5, so this item changes nothing. It comes after the one that does,
        // and the run must still count as a change.
        Act(AddItem(rule.mActions, "b"), "Speed", 2.5f);
        Act(*rule.mElse.GetItem(String(), true), "Door", false);
        // TestConditions and Execute take no handle, so the rule has to be given its logic set
        // beforehand.
        rule.SetLogicProps(LogicHandle());
    }

    static bool DoorOf()
    {
        bool door = false;
        Logic().GetKeyValue<bool>(Symbol("Door"), door, 1);
        return door;
    }
};

TEST_F(RuleRunTest, ARunOnceRuleGoesInactiveAfterAnyChangedItemAndThenDoesNothing)
{
    Rule rule;
    Fill(rule, "Door.Open");
    rule.ToggleRunOnce();
    Loaded(rule);
    EXPECT_TRUE(rule.IsActive());
    EXPECT_TRUE(rule.TestConditions());
    rule.Execute();
    EXPECT_EQ(IntOf(Logic(), "Gold"), 6);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Executed Rule: \"Door.Open\"", "Setting Rule to Inactive: \"Door.Open\""}));
    for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
        EXPECT_EQ(line.level, 1);
        EXPECT_EQ(line.channel, "");
    }
    EXPECT_FALSE(rule.IsActive());
    mCapture.Clear();
    // Neither branch runs again, and an inactive rule does not hold.
    Logic().SetKeyValue<int>(Symbol("Gold"), 5, true);
    rule.Execute();
    Logic().SetKeyValue<int>(Symbol("Gold"), 4, true);
    rule.Execute();
    EXPECT_FALSE(rule.TestConditions());
    EXPECT_EQ(IntOf(Logic(), "Gold"), 4);
    EXPECT_TRUE(DoorOf());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(RuleRunTest, ARunOnceRuleThatChangesNothingStaysActiveAndSaysNothing)
{
    Rule rule;
    rule.mName = "idle";
    rule.ToggleRunOnce();
    // Gold is 5 already. Without a change there is no line and no mark, so the run-once rule
    // remains ready for a later run.
    Act(*rule.mActions.GetItem(String(), true), "Gold", 5);
    rule.SetLogicProps(LogicHandle());
    Loaded(rule);
    rule.Execute();
    rule.Execute();
    EXPECT_TRUE(rule.IsActive());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(RuleRunTest, FailedConditionsRunTheElseBranchWithTheSameLinesAndMarks)
{
    Rule rule;
    Fill(rule, "guard");
    rule.ToggleRunOnce();
    Loaded(rule);
    // With Gold at 4 the condition fails. Door turning false is then the change that uses up the
    // rule, just as a change in the main branch would.
    Logic().SetKeyValue<int>(Symbol("Gold"), 4, true);
    EXPECT_FALSE(rule.TestConditions());
    rule.Execute();
    EXPECT_FALSE(DoorOf());
    EXPECT_EQ(IntOf(Logic(), "Gold"), 4);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Executed Rule: \"guard\"", "Setting Rule to Inactive: \"guard\""}));
    EXPECT_FALSE(rule.IsActive());
}

TEST_F(RuleRunTest, ARuleWithoutARunTimeSetRunsEveryTimeAndCannotGoInactive)
{
    Rule rule;
    Fill(rule, "again");
    rule.ToggleRunOnce();
    rule.Execute();
    // The first run raised Gold to 6, so the condition on 5 now fails and this run takes the else
    // branch.
    rule.Execute();
    EXPECT_EQ(IntOf(Logic(), "Gold"), 6);
    EXPECT_FALSE(DoorOf());
    // The mark is kept in the run-time set, and this rule was never bound to one, so the call has
    // no effect.
    rule.SetInactive();
    EXPECT_TRUE(rule.IsActive());
    // Without the run-once bit a loaded rule runs every time it changes
    // something, and says so.
    Rule plain;
    Fill(plain, "plain");
    Loaded(plain);
    // Puts back what the first rule changed. The two runs below then take one branch each, and as
    // both change something, both print their line.
    Logic().SetKeyValue<int>(Symbol("Gold"), 5, true);
    Logic().SetKeyValue<bool>(Symbol("Door"), true, true);
    mCapture.Clear();
    plain.Execute();
    plain.Execute();
    EXPECT_EQ(IntOf(Logic(), "Gold"), 6);
    EXPECT_FALSE(DoorOf());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Executed Rule: \"plain\"", "Executed Rule: \"plain\""}));
    EXPECT_TRUE(plain.IsActive());
}

TEST_F(RuleRunTest, TheRunTimeSetIsNamedAfterFileAndRuleAndKeptBySaves)
{
    // The name is the file without folder and extension, a colon, two spaces, then the rule's name
    // without dots and slashes. "maps/Town.RULES" with "a/b\c.d" gives "Town:  abcd". Rule names
    // that differ only in those characters share one set.
    const struct {
        const char* file;
        const char* rule;
        const char* set;
    } names[] = {
        {"town.rules", "Door.Open", "town:  DoorOpen"},
        {"maps/Town.RULES", "a/b\\c.d", "Town:  abcd"},
        {"hall.dlog", "", "hall:  "},
    };
    for (const auto& n : names)
        EXPECT_EQ(Rule::GetRuntimePropsName(String(n.file), String(n.rule)).ToStdString(), n.set) << n.file;

    Rule rule;
    Fill(rule, "Door.Open");
    rule.ToggleRunOnce();
    Loaded(rule);
    // The cache keeps names in lower case.
    ASSERT_EQ(rule.mhRuntimeProps.GetObjectName().ToStdString(), "town:  dooropen");
    PropertySet& runtime = *rule.mhRuntimeProps.GetObject();
    EXPECT_TRUE(runtime.mPropertyFlags.Test(SaveGame::kRuntimeFlag));
    // Starts as the opposite of the expected value, so the check below cannot pass unless the key
    // was really read.
    bool inactive = true;
    EXPECT_TRUE(runtime.GetKeyValue<bool>(Symbol("Inactive"), inactive, 0));
    EXPECT_FALSE(inactive);

    rule.Execute();
    ASSERT_FALSE(rule.IsActive());
    ASSERT_TRUE(SaveGame::Save("marks", false));
    // Clears the mark by hand after saving, so that only the restore can explain the rule being
    // inactive again.
    runtime.SetKeyValue<bool>(Symbol("Inactive"), false, true);
    ASSERT_TRUE(rule.IsActive());
    SaveGame::RequestRestore("marks");
    ASSERT_TRUE(SaveGame::RestoreFromSave());
    EXPECT_FALSE(rule.IsActive());
    // A rule of the same file and name shares the mark.
    Rule again;
    again.mName = "Door.Open";
    Loaded(again);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(RuleRunTest, RuleSetsRunInByteOrderOfTheirNamesWhateverTheirActiveBit)
{
    Rules rules;
    EXPECT_FALSE(rules.IsActive());
    EXPECT_EQ(rules.mhLogicProps.GetObject(), &Logic());
    // Added out of order. By byte value B is 66, _ is 95 and a is 97, an order that ignoring case
    // would not give. Each rule sets Gold to its own byte, so each makes a change and prints, and
    // the last one leaves 97.
    for (const char* name : {"a", "B", "_"}) {
        Rule* rule = rules.AddRule(name);
        Act(*rule->mActions.GetItem(String(), true), "Gold", int(name[0]));
    }
    rules.Execute();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Executed Rule: \"B\"", "Executed Rule: \"_\"", "Executed Rule: \"a\""}));
    EXPECT_EQ(IntOf(Logic(), "Gold"), int('a'));
    rules.SetActive(true);
    EXPECT_TRUE(rules.IsActive());
    // The bit is stored the other way round: 0 means active and 1 inactive.
    EXPECT_EQ(rules.mFlags.mFlags, 0u);
    rules.SetActive(false);
    EXPECT_EQ(rules.mFlags.mFlags, 1u);
}

TEST_F(RuleRunTest, EditingARuleSetPrintsItsLines)
{
    Rules rules;
    Rule* first = rules.AddRule("door");
    EXPECT_TRUE(Texts().empty());
    // A name already taken gives back the existing rule and prints a line, so the caller's pointer
    // stays good.
    EXPECT_EQ(rules.AddRule("door"), first);
    rules.RemoveRule("window");
    const std::vector<velmora_test::ConsoleLine> expected = {
        {0, "", "Rules::AddRule: A rule name \"door\" already exists."},
        {0, "", "Rules::RemoveRule: Rule named \"window\" does not exist."},
    };
    EXPECT_EQ(mCapture.Lines(), expected);

    // Renaming over another rule replaces it (and frees it).
    rules.AddRule("gate");
    rules.RenameRule("door", "gate");
    ASSERT_EQ(rules.mRuleMap.size(), 1u);
    EXPECT_EQ(rules.FindRule("gate"), first);
    EXPECT_EQ(first->mName, "gate");
    rules.RenameRule("nothing", "else");
    // Renaming a rule to its own name must not run into the replacement above, which would free
    // the very rule being renamed.
    rules.RenameRule("gate", "gate");
    EXPECT_EQ(rules.FindRule("gate"), first);
    rules.ToggleRuleRunOnce("gate");
    EXPECT_EQ(first->mFlags.mFlags, 0x23u);

    // A copy owns copies; a set's logic set reaches the rules added later.
    Rules copy(rules);
    EXPECT_NE(copy.FindRule("gate"), first);
    EXPECT_EQ(copy.FindRule("gate")->mFlags.mFlags, 0x23u);
    PropertySet& other = NewSet("other.prop");
    rules.SetLogicProps(other.GetHandle());
    EXPECT_EQ(first->mhLogicProps.GetObject(), &other);
    // The set hands its logic set to the rules it has and to those added afterwards, so a caller
    // need not set it again for a new rule.
    EXPECT_EQ(rules.AddRule("new")->mhLogicProps.GetObject(), &other);
    Set<String> names;
    rules.CollectRuleNames(names);
    EXPECT_EQ(names.size(), 2u);
    rules.RemoveRule("new");
    rules.DeleteAll();
    EXPECT_TRUE(rules.mRuleMap.empty());
}

// Here the caller picks the branch, where Execute would do so itself. Running the actions raises
// Gold to 6, so the second test fails and the else actions are called for. The rule has no
// run-time set and does not need one for this.
TEST_F(RuleRunTest, TheDialogsRulesAreTestedAndRunThroughTheServices)
{
    Rule rule;
    Fill(rule, "dialog");
    DlgServicesSeam& services = DlgServicesSeam::Get();
    EXPECT_TRUE(services.RuleTestConditions(rule));
    services.RulePerformActions(rule);
    EXPECT_EQ(IntOf(Logic(), "Gold"), 6);
    EXPECT_FALSE(services.RuleTestConditions(rule));
    services.RulePerformElseActions(rule);
    EXPECT_FALSE(DoorOf());
}

} // namespace
} // namespace services_test
