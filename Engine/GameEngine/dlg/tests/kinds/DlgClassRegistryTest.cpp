/*
 * Checks the two registries that describe dialog node kinds and their child kinds: order, lookup
 * by id or name, factories, and the filter that picks node kinds by class flags. RegisterDlgKinds
 * fills both registries, which outlive a single test, so the fixture empties them around each one.
 * Expected orders stand in two tables, and RowsOf turns the live records into comparable rows. The
 * criteria test works out its expected ids from the records themselves and then confirms one
 * result against a list written by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgKindTable.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

// Every test starts and ends with nothing registered.
class DlgClassRegistryTest : public DlgTest {
protected:
    // Clearing on both sides keeps a test independent of what ran before it. The destructor also
    // runs after a failed ASSERT has left the test body early.
    DlgClassRegistryTest() { Clear(); }
    ~DlgClassRegistryTest() override { Clear(); }
    static void Clear()
    {
        ClearNodeRegistry();
        ClearChildRegistry();
    }
};

// One expected or actual record. The owner is the type id of the node kind that a child kind
// belongs to, and 0 for node kinds.
struct RegistryRow {
    const char* name;
    int type;
    int owner;
    bool operator==(const RegistryRow& other) const
    {
        // Wrapped in std::string so that the characters are compared, not the pointers.
        return std::string(name) == other.name && type == other.type && owner == other.owner;
    }
};

// A registry's records as rows; names are kept as Symbols only, so they are
// matched to the names of the expected rows.
template <class Info>
std::vector<RegistryRow> RowsOf(const DCArray<Ptr<Info>>& registry, const std::vector<RegistryRow>& names)
{
    std::vector<RegistryRow> rows;
    for (const Ptr<Info>& info : registry) {
        // A record that matches none of the expected names keeps "?", so an unexpected kind shows
        // up as a differing row and is not skipped.
        const char* name = "?";
        for (const RegistryRow& row : names)
            if (Symbol(row.name) == info->mName)
                name = row.name;
        int owner = 0;
        // Decided at compile time, so mOwnerKind is looked up only in child records. Node rows
        // keep owner 0, as kNodeOrder expects.
        if constexpr (std::is_same_v<Info, DlgChildClassInfo>)
            owner = info->mOwnerKind;
        rows.push_back({name, info->mTypeId, owner});
    }
    return rows;
}

// The kinds in registration order; the lines in comments are the kinds not
// built yet, in their places.
const std::vector<RegistryRow> kNodeOrder = {
    {"Cancel Choices", 15, 0}, {"Choices", 1, 0},   {"Conditional", 2, 0}, {"Chore", 3, 0},
    {"Exchange", 4, 0},        {"Exit", 5, 0},      {"Idle", 6, 0},        {"Jump", 7, 0},
    {"Logic", 8, 0},           {"Notes", 14, 0},    {"Marker", 17, 0},     {"Script", 9, 0},
    {"Sequence", 10, 0},       {"Parallel", 16, 0}, {"Start", 11, 0},      {"Text", 12, 0},
    {"Wait", 13, 0},
};

// Order matters here and is not id order: Case (104) comes before Element (103). The last column
// refers to kNodeOrder, so PElement with owner 16 belongs to Parallel.
const std::vector<RegistryRow> kChildOrder = {
    {"Choice", 100, 1}, {"Pre-Choice", 101, 1}, {"Post-Choice", 102, 1},
    {"Case", 104, 2},   {"Element", 103, 10},   {"PElement", 107, 16},
};

TEST_F(DlgClassRegistryTest, RegisteredKindsStandInTheirOrderAndAgainChangesNothing)
{
    EXPECT_EQ(GetNodeRegistry().GetSize(), 0);
    EXPECT_EQ(GetNodeClassInfo(1), nullptr);
    RegisterDlgKinds();
    EXPECT_EQ(RowsOf(GetNodeRegistry(), kNodeOrder), kNodeOrder);
    EXPECT_EQ(RowsOf(GetChildRegistry(), kChildOrder), kChildOrder);
    // A second registration must neither append nor reorder: the registries still hold 17 node
    // rows and 6 child rows, not twice as many.
    RegisterDlgKinds();
    EXPECT_EQ(RowsOf(GetNodeRegistry(), kNodeOrder), kNodeOrder);
    EXPECT_EQ(RowsOf(GetChildRegistry(), kChildOrder), kChildOrder);
}

TEST_F(DlgClassRegistryTest, EachRecordAnswersForItsPrototypeAndFactory)
{
    RegisterDlgKinds();
    for (const Ptr<DlgNodeClassInfo>& info : GetNodeRegistry()) {
        SCOPED_TRACE(info->mTypeId);
        ASSERT_NE(info->mpPrototype, nullptr);
        // The record carries its own copy of the class flags. It has to agree with the prototype,
        // because the criteria test below takes its expected matches from the record.
        EXPECT_EQ(info->mClassFlags.mFlags, info->mpPrototype->GetClassFlags().mFlags);
        EXPECT_EQ(info->mpPrototype->GetType(), info->mTypeId);
        // The link runs both ways: the record holds the prototype, and the prototype finds its way
        // back to this same record.
        EXPECT_EQ(info->mpPrototype->GetClassInfo(), info);
        ASSERT_NE(info->mpFactory, nullptr);
        Ptr<DlgNode> made = info->mpFactory->CreateNode();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), info->mTypeId);
        // The test has to delete the node it had made. It goes through the node's own class
        // description, which knows the concrete type behind the DlgNode pointer.
        made->GetMetaClassDescription()->Delete(made->GetObjectAddress());
    }
    for (const Ptr<DlgChildClassInfo>& info : GetChildRegistry()) {
        SCOPED_TRACE(info->mTypeId);
        ASSERT_NE(info->mpPrototype, nullptr);
        EXPECT_EQ(info->mpPrototype->GetType(), info->mTypeId);
        EXPECT_EQ(info->mpPrototype->GetClassInfo(), info);
    }
}

TEST_F(DlgClassRegistryTest, LookupsFindRegisteredKindsOnlyAndClearingForgetsThem)
{
    RegisterDlgKinds();
    // This pointer is held past ClearNodeRegistry below, which is how the test can still look into
    // a record that lookups no longer find.
    const Ptr<DlgNodeClassInfo> sequence = GetNodeClassInfo(10);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->mName, Symbol("Sequence"));
    EXPECT_EQ(GetNodeClassInfo(10), sequence);
    EXPECT_EQ(FindNodeClassInfo(Symbol("Parallel")), GetNodeClassInfo(16));
    // The first registered kind and the last id.
    ASSERT_NE(GetNodeClassInfo(15), nullptr);
    EXPECT_EQ(GetNodeClassInfo(15)->mName, Symbol("Cancel Choices"));
    EXPECT_EQ(FindNodeClassInfo(Symbol("Marker")), GetNodeClassInfo(17));
    EXPECT_EQ(GetChildClassInfo(107)->mOwnerKind, 16);
    // Ids and names that no kind has.
    for (int id : {0, 18, 19, -1})
        EXPECT_EQ(GetNodeClassInfo(id), nullptr) << id;
    EXPECT_EQ(FindNodeClassInfo(Symbol("Folder Child")), nullptr);
    EXPECT_EQ(GetChildClassInfo(105), nullptr);
    // 10 is a node kind (Sequence) and no child kind, so the child lookup must not fall through to
    // the node registry.
    EXPECT_EQ(GetChildClassInfo(10), nullptr);
    EXPECT_EQ(GetEmptyNodeClassInfo(), nullptr);

    ClearNodeRegistry();
    EXPECT_EQ(GetNodeClassInfo(10), nullptr);
    EXPECT_EQ(FindNodeClassInfo(Symbol("Sequence")), nullptr);
    // Clearing the nodes leaves the children alone; each registry has its own clear call.
    EXPECT_NE(GetChildClassInfo(103), nullptr);
    ClearChildRegistry();
    EXPECT_EQ(GetChildClassInfo(103), nullptr);
    // The records themselves stay filled.
    EXPECT_EQ(sequence->mTypeId, 10);
}

TEST_F(DlgClassRegistryTest, MatchingClassIdsAreTheKindsWhoseFlagsPass)
{
    // The 99 is no kind's id. It must be gone after the call, which shows that collecting replaces
    // the set's contents even when nothing matches.
    Set<int> out{99};
    DlgNodeCriteria action;
    action.mClassFlags = Flags(0x1);
    action.CollectMatchingClassIDs(out);
    EXPECT_TRUE(out.empty());

    RegisterDlgKinds();
    struct Row {
        uint32_t flags;
        int flagsThreshold;
        int test;
    };
    // With 0x21, a kind that has only bit 0x1 passes under eAny, since one shared bit is enough,
    // but not under eAll, which needs both 0x1 and 0x20. The forbidden row turns the first one
    // round.
    const Row rows[] = {
        {0x1, DlgNodeCriteria::EnumThresholdT::eAny, DlgNodeCriteria::EnumTestT::eRequired},
        {0x21, DlgNodeCriteria::EnumThresholdT::eAny, DlgNodeCriteria::EnumTestT::eRequired},
        {0x21, DlgNodeCriteria::EnumThresholdT::eAll, DlgNodeCriteria::EnumTestT::eRequired},
        {0x1, DlgNodeCriteria::EnumThresholdT::eAny, DlgNodeCriteria::EnumTestT::eForbidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.flagsThreshold << " " << row.test);
        DlgNodeCriteria c;
        c.mClassFlags = Flags(row.flags);
        c.mFlagsThreshold.mVal = row.flagsThreshold;
        c.mTestType.mVal = row.test;
        // The kinds whose flags pass, read from the records.
        Set<int> expected;
        for (const Ptr<DlgNodeClassInfo>& info : GetNodeRegistry()) {
            const uint32_t shared = info->mClassFlags.mFlags & row.flags;
            const bool match =
                row.flagsThreshold == DlgNodeCriteria::EnumThresholdT::eAny ? shared != 0 : shared == row.flags;
            // Required keeps the kinds that match, forbidden those that do not. For flags 0x1, a
            // kind without that bit has match false, and false == false puts it in the forbidden
            // result.
            if (match == (row.test == DlgNodeCriteria::EnumTestT::eRequired))
                expected.insert(info->mTypeId);
        }
        out = Set<int>{99};
        c.CollectMatchingClassIDs(out);
        EXPECT_EQ(out, expected);
        // Guards against a row that would pass only because both sets are empty.
        EXPECT_FALSE(out.empty());
    }
    // The action kinds, by hand.
    action.CollectMatchingClassIDs(out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{1, 3, 4, 5, 6, 8, 9, 13, 15, 17}));
    DlgNodeCriteria byId;
    byId.AddClassID(16);
    // No kind has id 18. Only registered kinds can be collected, so the id is dropped and 16 alone
    // remains.
    byId.AddClassID(18);
    byId.CollectMatchingClassIDs(out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{16}));
}

} // namespace
} // namespace dlg_test
