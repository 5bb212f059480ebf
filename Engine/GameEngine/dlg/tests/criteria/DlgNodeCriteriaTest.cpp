/*
 * Checks how DlgNodeCriteria decides whether a node passes, and how criteria are cleared, stored
 * and named. A stub node supplies a type id and a class-flags word, and the criteria hold up to
 * two tests against it: the type id against a set of ids, and the class flags against a flags
 * word. An empty set or a zero word leaves its test out of use, so the tables cross the number of
 * tests in use and matched with the settings. The last part goes through the meta system, writing
 * criteria to bytes and turning enumeration values into text and back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/tests/DlgTestSupport.h"
#include "meta/MetaOperationRequests.h"

namespace dlg_test {
namespace {

using Criteria = DlgNodeCriteria;
using TestT = DlgNodeCriteria::EnumTestT;
using ThresholdT = DlgNodeCriteria::EnumThresholdT;
using DefaultT = DlgNodeCriteria::EnumDefaultResultT;

// A node of any type id and class-flags word.
class CriteriaNode : public DlgNode {
public:
    CriteriaNode(int type, uint32_t flags) : mType(type), mFlags(flags) {}
    Flags GetClassFlags() const override { return Flags(mFlags); }
    int GetType() const override { return mType; }
    // No class info is supplied, since the results expected here depend on the type id and the
    // flags word alone.
    Ptr<DlgNodeClassInfo> GetClassInfo() const override { return Ptr<DlgNodeClassInfo>(); }

    int mType;
    uint32_t mFlags;
};

// Leaves mFlagsThreshold, the class flags and the ids at their defaults, so the result has no test
// in use until the caller adds an id or a flag. It takes plain ints rather than enumerators so
// that a value with no name, such as 3, can be passed too.
Criteria Make(int test, int defaultResult, int threshold)
{
    Criteria c;
    c.mTestType.mVal = test;
    c.mDefaultResult.mVal = defaultResult;
    c.mCriteriaThreshold.mVal = threshold;
    return c;
}

// Criteria and a node that give n tests in use of which m match; the six
// situations in the order of the table's columns.
struct Situation {
    const char* name;
    // Ids put into the criteria. The node's type is 7 in each situation, so 7 is a match and 5 is
    // a miss.
    std::vector<int> ids;
    // The criteria's flags word, not the node's; zero keeps the class-flags test out of use.
    uint32_t flags;
    CriteriaNode node;
};

std::vector<Situation> Situations()
{
    // In n2m1 the id 7 matches the type, but 0x1 & 0x2 is 0, so one test of two matches. In n2m2
    // the node has 0x3 and 0x1 & 0x3 is 1, so both match.
    return {
        {"n0", {}, 0, CriteriaNode(7, 0x3)},      {"n1m0", {5}, 0, CriteriaNode(7, 0x3)},
        {"n1m1", {7}, 0, CriteriaNode(7, 0x3)},   {"n2m0", {5}, 0x1, CriteriaNode(7, 0x2)},
        {"n2m1", {7}, 0x1, CriteriaNode(7, 0x2)}, {"n2m2", {7}, 0x1, CriteriaNode(7, 0x3)},
    };
}

class DlgNodeCriteriaTest : public DlgTest {};

TEST_F(DlgNodeCriteriaTest, TestFollowsTheTableForEveryCountOfTestsInUseAndMatched)
{
    struct Row {
        int test, defaultResult, threshold;
        // Passes in the situations n0, n1m0, n1m1, n2m0, n2m1, n2m2.
        std::vector<int> passes;
    };
    // Has no name in any of the three enumerations, so one constant serves for each of them.
    const int kOther = 3;
    // With no test in use the default result alone decides, which is why the n0 column follows the
    // second field. Otherwise required criteria pass when the threshold is met and forbidden
    // criteria pass when it is not. For n2m1, one match of two meets eAny but not eAll, so
    // required gives 1 then 0 and forbidden gives 0 then 1. A threshold of no name falls back to
    // the default result in every column.
    const Row rows[] = {
        {TestT::eRequired, DefaultT::eDefaultToPass, ThresholdT::eAny, {1, 0, 1, 0, 1, 1}},
        {TestT::eRequired, DefaultT::eDefaultToPass, ThresholdT::eAll, {1, 0, 1, 0, 0, 1}},
        {TestT::eRequired, DefaultT::eDefaultToPass, kOther, {1, 1, 1, 1, 1, 1}},
        {TestT::eRequired, DefaultT::eDefaultToNotPass, ThresholdT::eAny, {0, 0, 1, 0, 1, 1}},
        {TestT::eRequired, DefaultT::eDefaultToNotPass, ThresholdT::eAll, {0, 0, 1, 0, 0, 1}},
        {TestT::eRequired, DefaultT::eDefaultToNotPass, kOther, {0, 0, 0, 0, 0, 0}},
        {TestT::eForbidden, DefaultT::eDefaultToPass, ThresholdT::eAny, {1, 1, 0, 1, 0, 0}},
        {TestT::eForbidden, DefaultT::eDefaultToPass, ThresholdT::eAll, {1, 1, 0, 1, 1, 0}},
        {TestT::eForbidden, DefaultT::eDefaultToPass, kOther, {1, 1, 1, 1, 1, 1}},
        {TestT::eForbidden, DefaultT::eDefaultToNotPass, ThresholdT::eAny, {0, 1, 0, 1, 0, 0}},
        {TestT::eForbidden, DefaultT::eDefaultToNotPass, ThresholdT::eAll, {0, 1, 0, 1, 1, 0}},
        {TestT::eForbidden, DefaultT::eDefaultToNotPass, kOther, {0, 0, 0, 0, 0, 0}},
        // A test type or default result of no name passes nothing.
        {kOther, DefaultT::eDefaultToPass, ThresholdT::eAny, {0, 0, 0, 0, 0, 0}},
        {TestT::eRequired, kOther, ThresholdT::eAny, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        // Built anew for each row, because Test is given a pointer to a node that is not const and
        // no row should depend on what an earlier one did.
        std::vector<Situation> situations = Situations();
        for (size_t i = 0; i < situations.size(); ++i) {
            Situation& s = situations[i];
            // All rows share one expectation line, so the trace is what tells which row and
            // situation failed.
            SCOPED_TRACE(testing::Message() << "test " << row.test << " default " << row.defaultResult << " threshold "
                                            << row.threshold << " " << s.name);
            Criteria c = Make(row.test, row.defaultResult, row.threshold);
            for (int id : s.ids)
                c.AddClassID(id);
            c.mClassFlags = Flags(s.flags);
            // The index ties the two lists together: passes must have one entry for each
            // situation, in the same order, or this reads the wrong column or past the end.
            EXPECT_EQ(c.Test(&s.node), row.passes[i] != 0);
        }
    }
}

TEST_F(DlgNodeCriteriaTest, TheFlagsThresholdSaysHowTheClassFlagsMatch)
{
    // With eAny one shared bit matches; with eAll every bit must be set; a
    // threshold of no name counts the test and never matches.
    struct Row {
        int flagsThreshold;
        uint32_t criteriaFlags, nodeFlags;
        bool passes;
    };
    // The criteria word 0x5 and the node word 0x54 share only 0x4, which is enough for eAny but
    // not for eAll. The word 0x14 lies wholly inside 0x54, so eAll accepts it.
    const Row rows[] = {
        {ThresholdT::eAny, 0x1, 0x61, true},  {ThresholdT::eAny, 0x1, 0x42, false}, {ThresholdT::eAny, 0x5, 0x54, true},
        {ThresholdT::eAll, 0x5, 0x54, false}, {ThresholdT::eAll, 0x14, 0x54, true}, {3, 0x1, 0x61, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flagsThreshold << " " << row.criteriaFlags << " " << row.nodeFlags);
        // No id is added, so the class flags are the only test in use. Required criteria with eAny
        // then pass exactly when that test matches, which makes the result of Test a direct
        // reading of the flags match.
        Criteria c = Make(TestT::eRequired, DefaultT::eDefaultToNotPass, ThresholdT::eAny);
        c.mFlagsThreshold.mVal = row.flagsThreshold;
        c.mClassFlags = Flags(row.criteriaFlags);
        CriteriaNode node(1, row.nodeFlags);
        EXPECT_EQ(c.Test(&node), row.passes);
    }
    // The other threshold value is still a test in use: forbidden criteria of
    // one unmatched test pass the node.
    Criteria forbidden = Make(TestT::eForbidden, DefaultT::eDefaultToNotPass, ThresholdT::eAny);
    // The words 0x1 and 0x61 share a bit and would match under eAny, which would make forbidden
    // criteria fail. If the test were not counted at all, the default result would reject the
    // node, so only a counted test without a match gives true.
    forbidden.mFlagsThreshold.mVal = 3;
    forbidden.mClassFlags = Flags(0x1);
    CriteriaNode action(1, 0x61);
    EXPECT_TRUE(forbidden.Test(&action));
}

TEST_F(DlgNodeCriteriaTest, DefaultCriteriaRejectEveryNodeAndNullNeverPasses)
{
    // With no ids and no flags there is no test in use, so the default result eDefaultToNotPass
    // decides for each node. Code that wants a node accepted has to set something first.
    const Criteria c;
    EXPECT_EQ(c.mTestType.mVal, TestT::eRequired);
    EXPECT_EQ(c.mFlagsThreshold.mVal, ThresholdT::eAny);
    EXPECT_EQ(c.mCriteriaThreshold.mVal, ThresholdT::eAny);
    EXPECT_EQ(c.mDefaultResult.mVal, DefaultT::eDefaultToNotPass);
    EXPECT_EQ(c.mClassFlags.mFlags, 0u);
    EXPECT_TRUE(c.mClassIDs.empty());
    for (int type = 1; type <= 17; ++type) {
        for (uint32_t flags : {0x0u, 0x1u, 0x54u, 0x62u, 0xFFFFFFFFu}) {
            CriteriaNode node(type, flags);
            EXPECT_FALSE(c.Test(&node)) << type << " " << flags;
        }
    }
    // These criteria would pass any real node, as the n0 column of the first table row shows. A
    // false result for null therefore comes from the missing node and not from the default.
    Criteria passAll = Make(TestT::eRequired, DefaultT::eDefaultToPass, ThresholdT::eAny);
    EXPECT_FALSE(passAll.Test(nullptr));
}

TEST_F(DlgNodeCriteriaTest, AForbiddenTextNodeMatchingBothTestsFails)
{
    // Forbidden with eAll rejects a node only when both tests match. The text node has the id 12
    // and the bit 0x4, so it fails; the second node misses on the id, and the third on the flags
    // because 0x21 & 0x4 is 0, so those two pass.
    Criteria c = Make(TestT::eForbidden, DefaultT::eDefaultToPass, ThresholdT::eAll);
    c.AddClassID(12);
    c.mClassFlags = Flags(0x4);
    CriteriaNode text(12, 0x54);
    CriteriaNode otherData(15, 0x54);
    CriteriaNode textOfNoData(12, 0x21);
    EXPECT_FALSE(c.Test(&text));
    EXPECT_TRUE(c.Test(&otherData));
    EXPECT_TRUE(c.Test(&textOfNoData));
}

TEST_F(DlgNodeCriteriaTest, ClearKeepsTheEnumerationsAndAddClassIDKeepsEachIdOnce)
{
    Criteria c = Make(TestT::eForbidden, DefaultT::eDefaultToPass, ThresholdT::eAll);
    c.mFlagsThreshold.mVal = ThresholdT::eAll;
    c.AddClassID(4);
    c.AddClassID(4);
    c.AddClassID(2);
    // Three additions leave two ids, in ascending order rather than in the order they were added.
    EXPECT_THAT(std::vector<int>(c.mClassIDs.begin(), c.mClassIDs.end()), testing::ElementsAre(2, 4));
    c.mClassFlags = Flags(0x21);
    // Clear empties just the two things that put tests in use. The four enumerations keep their
    // values, so criteria that are cleared and filled again still judge by the old settings.
    c.Clear();
    EXPECT_TRUE(c.mClassIDs.empty());
    EXPECT_EQ(c.mClassFlags.mFlags, 0u);
    EXPECT_EQ(c.mTestType.mVal, TestT::eForbidden);
    EXPECT_EQ(c.mFlagsThreshold.mVal, ThresholdT::eAll);
    EXPECT_EQ(c.mCriteriaThreshold.mVal, ThresholdT::eAll);
    EXPECT_EQ(c.mDefaultResult.mVal, DefaultT::eDefaultToPass);
}

// The names of a wrapper's values, head first, and the text of each value.
template <class Wrapper>
std::vector<std::string> NamesOf()
{
    std::vector<std::string> names;
    // The values hang on the wrapper's first member as a linked list, so a wrapper described
    // without a member would fail here on a null pointer.
    for (MetaEnumDescription* e = GetMetaClassDescription<Wrapper>()->mFirstMember->GetEnumValues(); e; e = e->mNext)
        names.push_back(e->mName);
    return names;
}

// Takes the wrapper by value because the meta operation wants a mutable address; the text comes
// back through the last argument.
template <class Wrapper>
std::string TextOf(Wrapper value)
{
    String text;
    PerformMetaOperation(&value, GetMetaClassDescription<Wrapper>(), nullptr, eMetaOpToString, nullptr, &text);
    return text.c_str();
}

template <class Wrapper>
int ValueOf(const char* name)
{
    Wrapper value;
    // Gives a failed lookup a known result: a name that is not found leaves the 0 in place, and
    // the caller can tell it from the named values 1 and 2.
    value.mVal = 0;
    String text(name);
    PerformMetaOperation(&value, GetMetaClassDescription<Wrapper>(), nullptr, eMetaOpFromString, nullptr, &text);
    return value.mVal;
}

TEST_F(DlgNodeCriteriaTest, CriteriaAreStoredAsTheirMembersAndReadBackByValueAndName)
{
    EXPECT_THAT(MemberNames(GetMetaClassDescription<Criteria>()),
                testing::ElementsAre("mTestType", "mFlagsThreshold", "mCriteriaThreshold", "mDefaultResult",
                                     "mClassFlags", "mClassIDs"));
    EXPECT_THAT(NamesOf<TestT>(), testing::ElementsAre("eForbidden", "eRequired"));
    EXPECT_THAT(NamesOf<ThresholdT>(), testing::ElementsAre("eAll", "eAny"));
    EXPECT_THAT(NamesOf<DefaultT>(), testing::ElementsAre("eDefaultToNotPass", "eDefaultToPass"));
    EXPECT_STREQ(GetMetaClassDescription<TestT>()->mTypeName, "DlgNodeCriteria::EnumTestT");

    Criteria c = Make(TestT::eForbidden, DefaultT::eDefaultToPass, ThresholdT::eAll);
    c.mFlagsThreshold.mVal = ThresholdT::eAll;
    c.mClassFlags = Flags(0x62);
    c.AddClassID(16);
    c.AddClassID(10);
    // The ids were added as 16 then 10 but are expected back as 10 then 16, since the set orders
    // them.
    const std::vector<uint8_t> bytes = Write(c);
    // Each enumeration is its int alone: four ints, the flags, then the set.
    ASSERT_GE(bytes.size(), 20u);

    Criteria read;
    ASSERT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.mTestType.mVal, TestT::eForbidden);
    EXPECT_EQ(read.mFlagsThreshold.mVal, ThresholdT::eAll);
    EXPECT_EQ(read.mCriteriaThreshold.mVal, ThresholdT::eAll);
    EXPECT_EQ(read.mDefaultResult.mVal, DefaultT::eDefaultToPass);
    EXPECT_EQ(read.mClassFlags.mFlags, 0x62u);
    EXPECT_THAT(std::vector<int>(read.mClassIDs.begin(), read.mClassIDs.end()), testing::ElementsAre(10, 16));

    EXPECT_EQ(TextOf(read.mTestType), "eForbidden");
    EXPECT_EQ(TextOf(read.mCriteriaThreshold), "eAll");
    EXPECT_EQ(TextOf(read.mDefaultResult), "eDefaultToPass");
    EXPECT_EQ(ValueOf<TestT>("eRequired"), 1);
    EXPECT_EQ(ValueOf<ThresholdT>("eAll"), 2);
    EXPECT_EQ(ValueOf<DefaultT>("eDefaultToNotPass"), 2);
    // Has to come before the failing lookup below, which is expected to log a line.
    EXPECT_TRUE(Texts().empty());
    // A name of another wrapper is not one of its own.
    EXPECT_EQ(ValueOf<TestT>("eAny"), 0);
    EXPECT_THAT(Texts(), testing::ElementsAre("MetaOperation_FromString: EnumTestT - Enum value \"eAny\" not found!"));
}

} // namespace
} // namespace dlg_test
