/*
 * Tests visibility conditions whose rule is optional: it is created by the first GetRule call and
 * stored only when it has content. The tests follow that rule through creation, writing, reading,
 * copying and merging, along with the plain fields beside it. Two questions are kept apart
 * throughout: HasRule(false) asks whether a rule exists, HasRule(true) whether it also holds
 * something. Several tests compare written bytes or a state checksum to show that an empty rule
 * leaves no trace.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/tests/DlgLogicProps.h"
#include "dlg/tests/DlgTestSupport.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace dlg_test {
namespace {

class DlgVisibilityConditionsTest : public DlgTest {
protected:
    // Runs the object state operation over the conditions and returns the accumulated CRC, so two
    // objects can be compared by what that operation sees of them.
    static uint32_t State(DlgVisibilityConditions& conditions)
    {
        ObjectStateAccumulator state;
        PerformMetaOperation(&conditions, GetMetaClassDescription<DlgVisibilityConditions>(), nullptr,
                             eMetaOpObjectState, &MetaOperation_ObjectState, &state);
        return state.mCrc;
    }
    static void AddGameLogicKey(Rule& rule)
    {
        // One key in the rule's conditions is enough to make the rule count as non-empty, which
        // turns HasRule(true) from false to true.
        rule.mConditions.GetItem(String(), true)->SetKeyValue(Symbol("door open"), true, true);
    }

    // Rules made by GetRule are expected to point at this set's properties. As a fixture member it
    // exists before each test body runs.
    GameLogicSet mLogic;
};

TEST_F(DlgVisibilityConditionsTest, NewConditionsHaveNoRuleAndTheirDefaults)
{
    DlgVisibilityConditions conditions;
    EXPECT_FALSE(conditions.HasRule(false));
    EXPECT_FALSE(conditions.mpRule);
    EXPECT_FALSE(conditions.mbDiesOff);
    EXPECT_TRUE(conditions.mScriptVisCond.empty());
    EXPECT_EQ(conditions.mDownstreamVisCond.mNodeTypeFlags.mFlags, 0u);
    EXPECT_EQ(conditions.mDownstreamVisCond.mMaxNumNodeEvals, -999);

    std::vector<std::string> names;
    for (MetaMemberDescription* m = GetMetaClassDescription<DlgVisibilityConditions>()->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    // The rule pointer is not among the described members, so the rule has to be written and read
    // by a step of its own.
    EXPECT_EQ(names, (std::vector<std::string>{"mbDiesOff", "mFlags", "mDownstreamVisCond", "mScriptVisCond"}));
}

TEST_F(DlgVisibilityConditionsTest, TheRuleIsMadeOnRequestBoundToTheGameLogicSet)
{
    DlgVisibilityConditions conditions;
    Rule* rule = conditions.GetRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(conditions.GetRule(), rule);
    EXPECT_EQ(rule->mFlags.mFlags, 5u);
    EXPECT_EQ(rule->mhLogicProps.GetHandleObjectInfo(), mLogic.mhProps.GetHandleObjectInfo());
    EXPECT_TRUE(conditions.HasRule(false));
    EXPECT_FALSE(conditions.HasRule(true));
    AddGameLogicKey(*rule);
    EXPECT_TRUE(conditions.HasRule(true));
    conditions.DeleteRule();
    EXPECT_FALSE(conditions.HasRule(false));
    EXPECT_FALSE(conditions.mpRule);
}

TEST_F(DlgVisibilityConditionsTest, AnEmptyRuleIsLeftOutOfTheWriteAndKept)
{
    DlgVisibilityConditions plain;
    plain.mScriptVisCond = "return true";
    // Copied before the rule is made, so the two objects differ by nothing but an empty rule.
    DlgVisibilityConditions withRule(plain);
    Rule* rule = withRule.GetRule();

    const std::vector<uint8_t> written = Write(withRule);
    // The flags are a stored member, so equal bytes mean eHasRule is left out of the write too.
    // The checks below see the flag and the same rule pointer on the object afterwards.
    EXPECT_EQ(written, Write(plain));
    EXPECT_EQ(withRule.mpRule, rule);
    EXPECT_TRUE(withRule.mFlags.Test(DlgVisibilityConditions::eHasRule));
    EXPECT_EQ(State(withRule), State(plain));
    EXPECT_EQ(withRule.mpRule, rule);
    EXPECT_TRUE(withRule.mFlags.Test(DlgVisibilityConditions::eHasRule));

    DlgVisibilityConditions read;
    EXPECT_EQ(Read(read, written), eMetaOp_Succeed);
    EXPECT_FALSE(read.HasRule(false));
    EXPECT_EQ(read.mScriptVisCond, "return true");
}

TEST_F(DlgVisibilityConditionsTest, AStoredRuleIsMadeOnReadAndReadOverTheNewRule)
{
    DlgVisibilityConditions source;
    Rule* rule = source.GetRule();
    rule->mName = "seen the key";
    rule->mAgentCategory = "props";
    AddGameLogicKey(*rule);
    source.mbDiesOff = true;
    source.mDownstreamVisCond.mNodeTypeFlags.mFlags = 0x12;
    const std::vector<uint8_t> written = Write(source);
    DlgVisibilityConditions empty;
    EXPECT_NE(written, Write(empty));

    DlgVisibilityConditions read;
    // Starts as true so that the check below passes only if the read really sets it to false.
    bool failed = true;
    EXPECT_EQ(Read(read, written, &failed), eMetaOp_Succeed);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(read.HasRule(true));
    EXPECT_EQ(read.mpRule->mName, "seen the key");
    EXPECT_EQ(read.mpRule->mAgentCategory, "props");
    // The flags and the property handle match those of a rule fresh from GetRule, while the name,
    // category and key come from the stored data.
    EXPECT_EQ(read.mpRule->mFlags.mFlags, 5u);
    EXPECT_EQ(read.mpRule->mhLogicProps.GetHandleObjectInfo(), mLogic.mhProps.GetHandleObjectInfo());
    EXPECT_TRUE(read.mbDiesOff);
    EXPECT_TRUE(read.mScriptVisCond.empty());
    EXPECT_EQ(read.mDownstreamVisCond.mNodeTypeFlags.mFlags, 0x12u);
    EXPECT_NE(State(read), State(empty));
}

TEST_F(DlgVisibilityConditionsTest, CopiesOwnTheirRules)
{
    DlgVisibilityConditions source;
    AddGameLogicKey(*source.GetRule());
    source.mbDiesOff = true;
    source.mDownstreamVisCond.mMaxNumNodeEvals = 3;
    DlgVisibilityConditions copy;
    copy.CopyFrom(source);
    ASSERT_TRUE(copy.HasRule(true));
    EXPECT_NE(copy.mpRule, source.mpRule);
    EXPECT_TRUE(copy.mbDiesOff);
    EXPECT_EQ(copy.mDownstreamVisCond.mMaxNumNodeEvals, 3);
    // Deleting the source's rule would leave the copy without a usable one if the two shared it.
    source.DeleteRule();
    EXPECT_TRUE(copy.HasRule(true));
}

TEST_F(DlgVisibilityConditionsTest, MergingNeverClearsDiesOffNorAnExistingScript)
{
    DlgVisibilityConditions target;
    target.mbDiesOff = true;
    target.mScriptVisCond = "return x";
    target.mDownstreamVisCond.mNodeTypeFlags.mFlags = 0x1;
    target.mDownstreamVisCond.mMaxNumNodeEvals = 7;
    Rule* kept = target.GetRule();
    AddGameLogicKey(*kept);

    DlgVisibilityConditions source;
    source.mDownstreamVisCond.mNodeTypeFlags.mFlags = 0x4;
    source.mDownstreamVisCond.mMaxNumNodeEvals = 100;
    source.GetRule(); // empty: not taken
    target.MergeFrom(source);
    // The source's mbDiesOff is false and its script is empty, and neither overwrites what the
    // target has.
    EXPECT_TRUE(target.mbDiesOff);
    EXPECT_EQ(target.mScriptVisCond, "return x");
    // Node type flags are combined: 0x1 | 0x4 gives 0x5. The evaluation limit stays at 7 against
    // the source's 100.
    EXPECT_EQ(target.mDownstreamVisCond.mNodeTypeFlags.mFlags, 0x5u);
    EXPECT_EQ(target.mDownstreamVisCond.mMaxNumNodeEvals, 7);
    EXPECT_EQ(target.mpRule, kept);

    // GetRule returns the rule made earlier, which now gains a key, so the second merge takes it
    // where the first passed it over.
    AddGameLogicKey(*source.GetRule());
    source.mpRule->mName = "merged";
    source.mScriptVisCond = "return y";
    target.MergeFrom(source);
    ASSERT_TRUE(target.HasRule(true));
    EXPECT_EQ(target.mpRule->mName, "merged");
    // The target receives a rule of its own, so the source can still delete or change its one.
    EXPECT_NE(target.mpRule, source.mpRule);
    EXPECT_EQ(target.mScriptVisCond, "return y");
}

} // namespace
} // namespace dlg_test
