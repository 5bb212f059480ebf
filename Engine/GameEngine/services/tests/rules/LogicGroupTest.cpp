// Logic groups over the game-logic set and agents' sets: the operators over
// items and nested groups, each comparison on int, float, bool and String
// keys with its negation, the actions and what they report, the targets.

#include "propertyset/PropertyKeyFunction.h"
#include "RulesTestSupport.h"

namespace services_test {
namespace {

// Builds small logic groups and checks what they answer, and what they write, against a game-logic
// set and the sets of two agents. The evaluation and action tables pair a builder with the
// expected outcome, and one loop for each table gives every row a group of its own. The evaluation
// rows leave the sets alone, so they share the fixture's values, while the action loop puts the
// logic set's own values back before each row. Separate tests cover a null logic set, the order in
// which keys are visited, callbacks, and the filling and validation of items.
class LogicGroupTest : public RulesTest {
protected:
    // The base fixture comes first because the scene and the agents are set up on top of it. The
    // capture is cleared last, so the console lines a test reads come from its own calls and not
    // from loading the scene.
    void SetUp() override
    {
        RulesTest::SetUp();
        // An agent named like the logic set's item, in other letters.
        LiveScene("Street.scene", {"Hero", "Game Logic"});
        AgentNamed("Hero")->GetAgentProps()->SetKeyValue<int>(Symbol("Mood"), 2, true);
        // The logic set holds 5 under the same key, so the value found tells which set was read:
        // 99 means the agent, 5 the logic set.
        AgentNamed("Game Logic")->GetAgentProps()->SetKeyValue<int>(Symbol("Gold"), 99, true);
        mCapture.Clear();
    }
};

// The builder is a plain function pointer, so a row's lambda cannot capture anything and has to
// make its whole group from the reference it is given.
struct EvaluateCase {
    const char* name;
    void (*build)(LogicGroup&);
    bool holds;
};

// Turns a builder into a finished group, so a row can add a nested group in one expression.
LogicGroup Nested(void (*build)(LogicGroup&))
{
    LogicGroup group;
    build(group);
    return group;
}

// True with the fixture's values, and the partner of GoldIs6, which is false. Rows on nested
// groups use the pair as their known true and false operands.
void GoldIs5(LogicGroup& g)
{
    Compare(AddItem(g, "Game Logic"), "Gold", 5);
}

void GoldIs6(LogicGroup& g)
{
    Compare(AddItem(g, "Game Logic"), "Gold", 6);
}

// The expectations rest on Gold 5, Speed 2.5, Door true and Name "Bo" in the logic set, and Base 1
// in its parent. Compare takes the value, then the comparison code, then the negation. Code 0 is
// equal, 1 less, 2 greater, 3 at most and 4 at least, with the stored value on the left: "int
// less" asks whether 5 < 6.
const EvaluateCase kEvaluateCases[] = {
    {"an empty group holds", [](LogicGroup&) {}, true},
    {"and of two true items",
     [](LogicGroup& g) {
         Compare(AddItem(g, "a"), "Gold", 5);
         Compare(AddItem(g, "b"), "Door", true);
     },
     true},
    {"and with one false item",
     [](LogicGroup& g) {
         Compare(AddItem(g, "a"), "Gold", 5);
         Compare(AddItem(g, "b"), "Gold", 6);
     },
     false},
    {"or with one true item",
     [](LogicGroup& g) {
         // Operator 2 is or. The false item comes first by name, so the row also shows that a
         // false item does not end the search.
         g.mOperator = 2;
         Compare(AddItem(g, "a"), "Gold", 6);
         Compare(AddItem(g, "b"), "Gold", 5);
     },
     true},
    {"or of false items",
     [](LogicGroup& g) {
         g.mOperator = 2;
         Compare(AddItem(g, "a"), "Gold", 6);
         Compare(AddItem(g, "b"), "Door", false);
     },
     false},
    {"operator 0: the last item by name decides (true)",
     [](LogicGroup& g) {
         // The items are added as b, a but visited as a, b. Item a is false (5 is not 6) and b is
         // true, so the group holds; an and would fail here, and so would taking the last item
         // added.
         g.mOperator = 0;
         Compare(AddItem(g, "b"), "Gold", 5);
         Compare(AddItem(g, "a"), "Gold", 6);
     },
     true},
    {"operator 3: the last item by name decides (false)",
     [](LogicGroup& g) {
         // The mirror of the row above: a is true and b, the last by name, is false. An or would
         // hold here, so operator 3 is not treated as one.
         g.mOperator = 3;
         Compare(AddItem(g, "a"), "Gold", 5);
         Compare(AddItem(g, "b"), "Gold", 6);
     },
     false},
    {"an item without keys fails an and",
     [](LogicGroup& g) {
         // An item with no keys counts as false, unlike a group with nothing in it, which holds.
         AddItem(g, "a");
         Compare(AddItem(g, "b"), "Gold", 5);
     },
     false},
    {"an item without keys under or",
     [](LogicGroup& g) {
         // The keyless item is false here too, but under or the true item b still carries the
         // group.
         g.mOperator = 2;
         AddItem(g, "a");
         Compare(AddItem(g, "b"), "Gold", 5);
     },
     true},
    {"within an item, and over its keys",
     [](LogicGroup& g) {
         // Both keys go into one item, so this tests the joining of keys and not of items: Gold
         // matches, Door is true and not false, and the item fails.
         LogicGroup::LogicItem& item = AddItem(g, "a");
         Compare(item, "Gold", 5);
         Compare(item, "Door", false);
     },
     false},
    {"a key the target lacks fails the item under or",
     [](LogicGroup& g) {
         g.mOperator = 2;
         // The last argument negates the comparison. A missing key still fails: negation turns
         // round the result of a comparison, and here there is no value to compare.
         Compare(AddItem(g, "a"), "Missing", 1, 0, true);
     },
     false},
    {"a key found in the logic set's parent", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Base", 1); }, true},

    {"int equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5); }, true},
    {"int not equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 6, 0, true); }, true},
    {"int negated equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 0, true); }, false},
    {"int less", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 6, 1); }, true},
    {"int less, equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 1); }, false},
    {"int greater", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 4, 2); }, true},
    {"int greater, equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 2); }, false},
    {"int at most, equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 3); }, true},
    {"int at most, below", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 4, 3); }, false},
    {"int at least, equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 4); }, true},
    {"int at least, above", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 6, 4); }, false},
    {"negated less is at least", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 1, true); }, true},
    {"negated at least is less", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 6, 4, true); }, true},
    {"negated greater is at most", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 2, true); }, true},
    {"negated at most is greater", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 3, true); }, false},
    {"comparison code 5 fails", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, 5); }, false},
    {"negated code -1 fails", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5, -1, true); }, false},
    {"float equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Speed", 2.5f); }, true},
    {"float less", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Speed", 3.0f, 1); }, true},
    {"float greater, equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Speed", 2.5f, 2); }, false},
    {"float at least", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Speed", 2.5f, 4); }, true},
    {"bool equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Door", true); }, true},
    {"bool negated", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Door", false, 0, true); }, true},
    {"bool has no order", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Door", true, 3); }, false},
    {"String equal", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Name", String("Bo")); }, true},
    {"String equal is exact", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Name", String("bo")); }, false},
    {"String negated", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Name", String("Al"), 0, true); }, true},
    {"String has no order", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Name", String("A"), 2); }, false},
    {"a value of another type never matches", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 5.0f); }, false},
    {"nor fails to match", [](LogicGroup& g) { Compare(AddItem(g, "a"), "Gold", 6.0f, 0, true); }, false},

    {"only an empty nested group: empty, so it holds", [](LogicGroup& g) { g.mLogicGroups.Add(LogicGroup()); }, true},
    {"and of a true and an empty nested group",
     [](LogicGroup& g) {
         g.mLogicGroups.Add(Nested(&GoldIs5));
         // Beside another group an empty one counts as false, so the and fails. The row before
         // gives the other side: a group whose sole content is an empty group is itself empty, and
         // holds.
         g.mLogicGroups.Add(LogicGroup());
     },
     false},
    {"or of an empty and a true nested group",
     [](LogicGroup& g) {
         // The nested groups have an operator of their own, apart from mOperator; 2 is or here as
         // well. The empty group counts as false and the second one decides.
         g.mGroupOperator = 2;
         g.mLogicGroups.Add(LogicGroup());
         g.mLogicGroups.Add(Nested(&GoldIs5));
     },
     true},
    {"and of a true and a false nested group",
     [](LogicGroup& g) {
         g.mLogicGroups.Add(Nested(&GoldIs5));
         g.mLogicGroups.Add(Nested(&GoldIs6));
     },
     false},
    {"the group operator, not the item operator, combines groups",
     [](LogicGroup& g) {
         // Sets the item operator to or and leaves the group operator at its default, and. With
         // one false and one true nested group an or would hold, so the expected false shows that
         // mOperator is not used for groups.
         g.mOperator = 2;
         g.mLogicGroups.Add(Nested(&GoldIs6));
         g.mLogicGroups.Add(Nested(&GoldIs5));
     },
     false},
    {"groups nested twice",
     [](LogicGroup& g) {
         // The middle group has no items of its own, so its answer has to come from the group
         // inside it, and the outer answer from the middle.
         LogicGroup middle;
         middle.mLogicGroups.Add(Nested(&GoldIs5));
         g.mLogicGroups.Add(middle);
     },
     true},
    {"items decide over nested groups",
     [](LogicGroup& g) {
         Compare(AddItem(g, "a"), "Gold", 5);
         // This nested group is false, yet the outer group holds: once a group has items, its
         // nested groups are not asked.
         g.mLogicGroups.Add(Nested(&GoldIs6));
     },
     true},

    {"an agent's set", [](LogicGroup& g) { Compare(AddItem(g, "a", "Hero"), "Mood", 2); }, true},
    {"an agent named in other letters", [](LogicGroup& g) { Compare(AddItem(g, "a", "HERO"), "Mood", 2); }, true},
    {"no agent of that name", [](LogicGroup& g) { Compare(AddItem(g, "a", "Nobody"), "Mood", 2, 0, true); }, false},
    {"only the item's target counts, not its key",
     [](LogicGroup& g) { Compare(AddItem(g, "Game Logic", "Hero"), "Mood", 2); }, true},
    {"the logic set is named exactly", [](LogicGroup& g) { Compare(AddItem(g, "a", "game logic"), "Gold", 99); }, true},
    {"in other letters it is an agent", [](LogicGroup& g) { Compare(AddItem(g, "a", "GAME LOGIC"), "Gold", 5); },
     false},
};

// The trace names the row in a failure message, since all rows fail on the same line. The loop
// over the texts accepts the notice that ordered comparisons on bool and String may print, and
// fails on any other console line.
TEST_F(LogicGroupTest, EvaluationCombinesItemsKeysAndGroupsByTheirOperators)
{
    for (const EvaluateCase& c : kEvaluateCases) {
        SCOPED_TRACE(c.name);
        LogicGroup group;
        c.build(group);
        EXPECT_EQ(group.Evaluate(LogicHandle()), c.holds);
    }
    // The one line of each type without an ordering, once a run.
    for (const std::string& text : Texts())
        EXPECT_NE(text.find("Need to implement MetaOperation_Comparison for"), std::string::npos) << text;
}

TEST_F(LogicGroupTest, WithoutALogicSetNothingHoldsAndGameLogicKeysAreSkipped)
{
    LogicGroup empty;
    // The same empty group holds when it is given a logic set, so the failure here comes from the
    // null handle alone.
    EXPECT_FALSE(empty.Evaluate(Handle<PropertySet>()));
    LogicGroup group;
    Compare(AddItem(group, "a"), "Gold", 5);
    EXPECT_FALSE(group.Evaluate(Handle<PropertySet>()));
    EXPECT_FALSE(group.EvaluateContents(Handle<PropertySet>()));
    // Adds an action under the item name used above. With no logic set to write to, PerformActions
    // reports no change, and Gold is read back to show that the real set was not reached some
    // other way.
    Act(AddItem(group, "a"), "Gold", 7);
    EXPECT_FALSE(group.PerformActions(Handle<PropertySet>()));
    EXPECT_EQ(IntOf(Logic(), "Gold"), 5);
    // An agent's keys need no logic set.
    LogicGroup agent;
    Compare(AddItem(agent, "a", "Hero"), "Mood", 2);
    // Asks EvaluateContents and not Evaluate, because Evaluate already fails on a null logic set
    // for a group with no items at all.
    EXPECT_TRUE(agent.EvaluateContents(Handle<PropertySet>()));
}

// Calls TestKeys on a bare item, with the operator passed in: 2 is or, 1 is and. Under or, a true
// Gold ends the test if it is visited first; if Missing is visited first, the item fails before
// Gold is looked at. Under the other two operators the item fails in both orders.
TEST_F(LogicGroupTest, UnderOrAnEarlierTrueKeyEndsTheTestBeforeAMissingOne)
{
    // Keys are visited by Symbol: which of the two comes first decides.
    const bool goldFirst = Symbol("Gold").mCrc64 < Symbol("Missing").mCrc64;
    LogicGroup::LogicItem item("Game Logic");
    Compare(item, "Gold", 5);
    Compare(item, "Missing", 1);
    EXPECT_EQ(item.TestKeys(LogicHandle(), 2), goldFirst);
    EXPECT_FALSE(item.TestKeys(LogicHandle(), 1));
    EXPECT_FALSE(item.TestKeys(LogicHandle(), 0));
}

// The key is looked up in the logic set even when the row acts on an agent. Those rows expect Gold
// to stay at 5, which shows that the write did not land in the logic set.
struct ActionCase {
    const char* name;
    void (*build)(LogicGroup&);
    bool changed;
    const char* key;
    std::string after; // the key in the logic set afterwards
};

void GoldTo7(LogicGroup& g)
{
    Act(AddItem(g, "Game Logic"), "Gold", 7);
}

// Act takes the value, then the action code: 0 sets, 1 adds and 2 subtracts. From Gold 5 this
// gives 7 for set 7, 8 for add 3 and 2 for subtract 3. The expected text has to match the format
// of Held exactly.
const ActionCase kActionCases[] = {
    {"set", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 7); }, true, "Gold", "own int 7"},
    {"add", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 3, 1); }, true, "Gold", "own int 8"},
    {"subtract", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 3, 2); }, true, "Gold", "own int 2"},
    {"add a float", [](LogicGroup& g) { Act(AddItem(g, "a"), "Speed", 1.0f, 1); }, true, "Speed", "own float 3.5"},
    {"set to the same value", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 5); }, false, "Gold", "own int 5"},
    {"add nothing", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 0, 1); }, false, "Gold", "own int 5"},
    {"an inherited key left as it is", [](LogicGroup& g) { Act(AddItem(g, "a"), "Base", 1); }, false, "Base",
     "inherited int 1"},
    {"an inherited key changed is written here", [](LogicGroup& g) { Act(AddItem(g, "a"), "Base", 4); }, true, "Base",
     "own int 4"},
    {"a key the target lacks is not made", [](LogicGroup& g) { Act(AddItem(g, "a"), "Missing", 4); }, false, "Missing",
     "absent"},
    {"action code 3 leaves the key", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 4, 3); }, false, "Gold",
     "own int 5"},
    {"adding to another type leaves the key", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 1.0f, 1); }, false,
     "Gold", "own int 5"},
    {"setting another type replaces the value", [](LogicGroup& g) { Act(AddItem(g, "a"), "Gold", 5.0f); }, true, "Gold",
     "own float 5"},
    {"a bool set", [](LogicGroup& g) { Act(AddItem(g, "a"), "Door", false); }, true, "Door", "own bool false"},
    {"a String set", [](LogicGroup& g) { Act(AddItem(g, "a"), "Name", String("Al")); }, true, "Name", "own String Al"},
    {"a changed item before an unchanged one",
     [](LogicGroup& g) {
         Act(AddItem(g, "a"), "Gold", 3, 1);
         // Sets Speed to the 2.5 it already has, which is no change. The report must stay true
         // from item a; the next row swaps the two, so neither the first nor the last item alone
         // can decide it.
         Act(AddItem(g, "b"), "Speed", 2.5f);
     },
     true, "Gold", "own int 8"},
    {"an unchanged item before a changed one",
     [](LogicGroup& g) {
         Act(AddItem(g, "a"), "Speed", 2.5f);
         Act(AddItem(g, "b"), "Gold", 3, 1);
     },
     true, "Gold", "own int 8"},
    {"nested groups, one changing",
     [](LogicGroup& g) {
         g.mLogicGroups.Add(Nested(&GoldTo7));
         // The empty group acts on nothing and comes second, so it must not wipe out the change
         // reported by the first.
         g.mLogicGroups.Add(LogicGroup());
     },
     true, "Gold", "own int 7"},
    {"items act, nested groups do not",
     [](LogicGroup& g) {
         // The item changes nothing, but its presence is enough to keep the nested group from
         // acting: Gold stays 5 and the report is false.
         Act(AddItem(g, "a"), "Speed", 2.5f);
         g.mLogicGroups.Add(Nested(&GoldTo7));
     },
     false, "Gold", "own int 5"},
    {"an agent's key", [](LogicGroup& g) { Act(AddItem(g, "a", "hero"), "Mood", 1, 1); }, true, "Gold", "own int 5"},
    {"the agent named in other letters", [](LogicGroup& g) { Act(AddItem(g, "a", "game logic"), "Gold", 1, 1); }, true,
     "Gold", "own int 5"},
    {"no agent of that name", [](LogicGroup& g) { Act(AddItem(g, "a", "Nobody"), "Gold", 1); }, false, "Gold",
     "own int 5"},
};

// How the logic set holds the key: its own or inherited, type and value.
std::string Held(PropertySet& set, const char* name)
{
    const Symbol key(name);
    PropertySet::KeyInfo* info = nullptr;
    PropertySet* owner = nullptr;
    // Looks through the parents as well and gives back the set that holds the key, which is how an
    // inherited value is told from one written here.
    set.GetKeyInfo(key, &info, &owner, PropertySet::eLookupParents);
    if (!info)
        return "absent";
    std::string text = owner == &set ? "own " : "inherited ";
    MetaClassDescription* type = info->mValue.GetType();
    const void* value = info->mValue.GetValue();
    // The type is checked before each cast, since the stored value comes back as an untyped
    // pointer.
    if (type == GetMetaClassDescription<int>())
        return text + "int " + std::to_string(*static_cast<const int*>(value));
    if (type == GetMetaClassDescription<float>()) {
        char number[32];
        // With %g the numbers read as in the table, "3.5" and "5", where std::to_string would give
        // "3.500000".
        std::snprintf(number, sizeof(number), "%g", double(*static_cast<const float*>(value)));
        return text + "float " + number;
    }
    if (type == GetMetaClassDescription<bool>())
        return text + "bool " + (*static_cast<const bool*>(value) ? "true" : "false");
    if (type == GetMetaClassDescription<String>())
        return text + "String " + static_cast<const String*>(value)->ToStdString();
    return text + "?";
}

TEST_F(LogicGroupTest, ActionsWriteChangedValuesOnlyAndReportAnyChange)
{
    for (const ActionCase& c : kActionCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's values.
        Logic().ClearKeys(false);
        // These repeat the values the table's results are worked out from. The agents' sets are
        // not put back, so changes to them add up over the rows and are checked after the loop.
        Logic().SetKeyValue<int>(Symbol("Gold"), 5, true);
        Logic().SetKeyValue<float>(Symbol("Speed"), 2.5f, true);
        Logic().SetKeyValue<bool>(Symbol("Door"), true, true);
        Logic().SetKeyValue<String>(Symbol("Name"), String("Bo"), true);
        LogicGroup group(1, 2);
        c.build(group);
        EXPECT_EQ(group.PerformActions(LogicHandle()), c.changed);
        EXPECT_EQ(Held(Logic(), c.key), c.after);
        // Base lives in the parent set. The row that sets it to 4 must write an own key in the
        // logic set and leave the parent at 1, or other sets with that parent would change too.
        EXPECT_EQ(IntOf(*Handle<PropertySet>(String("defaults.prop")).GetObject(), "Base"), 1);
    }
    // The agents' keys as the cases left them.
    EXPECT_EQ(IntOf(*AgentNamed("Hero")->GetAgentProps().GetObject(), "Mood"), 3);
    // 99 plus the 1 added by the row that names its target "game logic". A new row acting on an
    // agent has to be counted in here.
    EXPECT_EQ(IntOf(*AgentNamed("Game Logic")->GetAgentProps().GetObject(), "Gold"), 100);
}

// Keeps every value it is called with, so a test can check how often the callback came as well as
// what it carried.
struct GoldWatcher : KeyCallbackTarget {
    std::vector<int> mSeen;
    void OnGold(int value) { mSeen.push_back(value); }
};

TEST_F(LogicGroupTest, ActionsAreNotIdempotentAndNotifyTheKeysCallbacks)
{
    LogicGroup group(1, 2);
    Act(AddItem(group, "a"), "Gold", 3, 1);
    GoldWatcher watcher;
    Logic().AddKeyCallback(Symbol("Gold"), &watcher, &GoldWatcher::OnGold);
    EXPECT_TRUE(group.PerformActions(LogicHandle()));
    EXPECT_TRUE(group.PerformActions(LogicHandle()));
    EXPECT_EQ(IntOf(Logic(), "Gold"), 11);
    // Callbacks wait until this call. Gold went from 5 to 8 to 11 in the two runs, but the watcher
    // hears once, with the final 11.
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(watcher.mSeen, (std::vector<int>{11}));
    // The logic set was given the address of a local, so the callback is taken off before the
    // watcher goes out of scope.
    Logic().RemoveAllCallbacks(&watcher);
}

TEST_F(LogicGroupTest, EditingFillsAnItemFromASetAndValidationFindsTheLogicKeys)
{
    PropertySet& source = NewSet("source.prop");
    LogicGroup group;
    // The source has no keys yet, so there is nothing to make an item from and the call reports
    // false.
    EXPECT_FALSE(group.AddItemFrom(source.GetHandle(), String()));
    source.SetKeyValue<int>(Symbol("Gold"), 5, true);
    source.SetKeyValue<bool>(Symbol("Door"), true, true);
    ASSERT_TRUE(group.AddItemFrom(source.GetHandle(), String()));
    LogicGroup::LogicItem* item = group.FindItem("Game Logic");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mName, "Game Logic");
    // One comparison for each of the source's two keys. The entries start out not negated and with
    // action code 0, set.
    EXPECT_EQ(item->mKeyComparisonList.size(), 2u);
    EXPECT_FALSE(*item->mKeyNegateList.Find(Symbol("Door")));
    EXPECT_EQ(*item->mKeyActionList.Find(Symbol("Gold")), 0);
    // Holds because the source was given the same Gold and Door values as the logic set.
    EXPECT_TRUE(group.Evaluate(LogicHandle()));
    EXPECT_TRUE(group.HasAllLogicKeys(LogicHandle()));
    Compare(*item, "Missing", 1);
    EXPECT_FALSE(group.HasAllLogicKeys(LogicHandle()));
    // Agents' items are not checked; nested groups all are.
    LogicGroup outer;
    LogicGroup agent;
    // Hero has no such key either, but the item's target is an agent, so validation passes over
    // it.
    Compare(AddItem(agent, "a", "Hero"), "Nothing", 1);
    outer.mLogicGroups.Add(agent);
    EXPECT_TRUE(outer.HasAllLogicKeys(LogicHandle()));
    // This group still has the comparison on Missing. It is added second, so the check has to go
    // on past a nested group that passed.
    outer.mLogicGroups.Add(group);
    EXPECT_FALSE(outer.HasAllLogicKeys(LogicHandle()));
}

} // namespace
} // namespace services_test
