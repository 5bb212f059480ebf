/*
 * Tests a set of dialog conditions that holds objects of differing classes and stores them as a
 * count followed by class-tagged entries. The fixture fills a set with one rule, one time and one
 * input condition; the tests then write it, read it back, copy it or ask its conditions for
 * runtime instances. Damaged input is made from those same good bytes, by swapping a class symbol
 * or cutting the end. Failed reads are expected to leave the target set empty and to log a line
 * that names the cause.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/runtime/DlgConditionInstanceTime.h"
#include "dlg/tests/DlgTestSupport.h"

namespace dlg_test {
namespace {

class DlgConditionSetTest : public DlgTest {
protected:
    // Creates the object through its class description, so T needs one that can make instances.
    // The raw pointer goes to AddCondition; from then on the set decides its lifetime, and Clear
    // ends it.
    template <class T>
    static T* Make(uint64_t id)
    {
        auto* condition = static_cast<T*>(GetMetaClassDescription<T>()->New());
        condition->GetID() = DlgObjID(id);
        return condition;
    }
    // A set of one rule, one time and one input condition.
    static void FillThreeKinds(DlgConditionSet& set)
    {
        // The ids differ, and the name, seconds and duration class are set away from their
        // defaults (1.0 and eTimed for a time condition), so a value lost in a round trip shows
        // up.
        auto* rule = Make<DlgConditionRule>(11);
        rule->mRule.mName = "has key";
        set.AddCondition(rule);
        auto* time = Make<DlgConditionTime>(22);
        time->mSeconds = 2.5f;
        time->mDurationClass = DlgConditionTime::eIndefinitely;
        set.AddCondition(time);
        set.AddCondition(Make<DlgConditionInput>(33));
    }
    // The stored form of a set whose second entry names the given class.
    static std::vector<uint8_t> WithSecondClass(Symbol symbol)
    {
        // Finds where the second entry starts by measuring: a set holding just the first entry
        // writes the count plus that entry, so its size is the offset of the next one.
        DlgConditionSet set;
        FillThreeKinds(set);
        std::vector<uint8_t> bytes = Write(set);
        DlgConditionSet first;
        first.AddCondition(Make<DlgConditionRule>(11));
        // The name has to match the one in FillThreeKinds, because its length is part of the
        // measured size. A different length would put the patch in the wrong place.
        static_cast<DlgConditionRule*>(first.GetCondition(0))->mRule.mName = "has key";
        const size_t at = Write(first).size();
        // An entry opens with the 8-byte CRC of its class. Overwriting just that leaves the count
        // and the first entry valid, so the read fails at the second entry.
        std::memcpy(bytes.data() + at, &symbol.mCrc64, 8);
        return bytes;
    }
};

TEST_F(DlgConditionSetTest, ATimeConditionStoresItsDurationClassBeforeItsSeconds)
{
    DlgConditionTime time;
    EXPECT_EQ(time.mSeconds, 1.0f);
    EXPECT_EQ(time.mDurationClass, DlgConditionTime::eTimed);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = GetMetaClassDescription<DlgConditionTime>()->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    // Serialization follows this member order, so swapping the two fields would change the stored
    // format.
    EXPECT_EQ(names, (std::vector<std::string>{"Baseclass_DlgCondition", "mDurationClass", "mSeconds"}));
    std::vector<std::pair<std::string, int>> values;
    for (MetaEnumDescription* e =
             GetMetaClassDescription<DlgConditionTime>()->FindMember("mDurationClass")->GetEnumValues();
         e; e = e->mNext)
        values.emplace_back(e->mName, e->mValue);
    EXPECT_EQ(values, (std::vector<std::pair<std::string, int>>{{"eIndefinitely", 2}, {"eTimed", 1}}));

    const std::vector<uint8_t> bytes = Write(time);
    int32_t duration = 0;
    float seconds = 0;
    // The two fields are the last eight bytes: the duration class at size - 8, the seconds at size
    // - 4. Reading from the end avoids knowing how long the base class data is.
    std::memcpy(&seconds, bytes.data() + bytes.size() - 4, 4);
    std::memcpy(&duration, bytes.data() + bytes.size() - 8, 4);
    EXPECT_EQ(duration, 1);
    EXPECT_EQ(seconds, 1.0f);
}

TEST_F(DlgConditionSetTest, AllThreeKindsRoundTripWithClassesOrderAndIds)
{
    DlgConditionSet set;
    FillThreeKinds(set);
    const std::vector<uint8_t> bytes = Write(set);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3u);

    DlgConditionSet read;
    // A condition already in the target must be replaced by the read, not kept beside the three
    // stored ones. The lookup of id 99 below checks this.
    read.AddCondition(Make<DlgConditionInput>(99));
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    ASSERT_EQ(read.GetNumConditions(), 3);
    EXPECT_EQ(read.GetCondition(0)->GetMetaClassDescription(), GetMetaClassDescription<DlgConditionRule>());
    EXPECT_EQ(read.GetCondition(1)->GetMetaClassDescription(), GetMetaClassDescription<DlgConditionTime>());
    EXPECT_EQ(read.GetCondition(2)->GetMetaClassDescription(), GetMetaClassDescription<DlgConditionInput>());
    EXPECT_EQ(read.GetCondition(0)->GetID(), DlgObjID(11));
    EXPECT_EQ(read.GetCondition(1)->GetID(), DlgObjID(22));
    EXPECT_EQ(read.GetCondition(2)->GetID(), DlgObjID(33));
    EXPECT_EQ(static_cast<DlgConditionRule*>(read.GetCondition(0))->mRule.mName, "has key");
    auto* time = static_cast<DlgConditionTime*>(read.GetCondition(1));
    EXPECT_EQ(time->mSeconds, 2.5f);
    EXPECT_EQ(time->mDurationClass, DlgConditionTime::eIndefinitely);
    EXPECT_FALSE(read.FindCondition(DlgObjID(99)));
    EXPECT_EQ(read.FindCondition(DlgObjID(22)).get(), time);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(DlgConditionSetTest, AnUnknownOrWrongClassFailsTheReadWithOneLine)
{
    struct Case {
        const char* what;
        Symbol symbol;
        std::string line;
    };
    // The cases fail at successive points: the symbol matches no class, the class is found but
    // does not derive from DlgCondition, and the class is right but cannot be instantiated.
    const Case cases[] = {
        {"unknown", Symbol(uint64_t(0x0123456789ABCDEFull)),
         "Condition set in \"\" cannot be read: an object of unknown class 0123456789abcdef."},
        {"not a condition", GetMetaClassDescription<Rule>()->GetTypeSymbol(),
         "Condition set in \"\" cannot be read: an object of class \"Rule\", which is not a DlgCondition."},
        {"the abstract base", GetMetaClassDescription<DlgCondition>()->GetTypeSymbol(),
         "Condition set in \"\" cannot be read: an object of class \"DlgCondition\", which cannot be made."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mCapture.Clear();
        DlgConditionSet read;
        read.AddCondition(Make<DlgConditionInput>(99));
        bool failed = false;
        EXPECT_EQ(Read(read, WithSecondClass(c.symbol), &failed), eMetaOp_Fail);
        EXPECT_TRUE(failed);
        // Neither the earlier condition 99 nor the rule entry, which was read before the bad one,
        // may remain.
        EXPECT_EQ(read.GetNumConditions(), 0);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.line});
    }
}

TEST_F(DlgConditionSetTest, ATruncatedSetOrAnAbsurdCountFailsEmpty)
{
    DlgConditionSet set;
    FillThreeKinds(set);
    std::vector<uint8_t> bytes = Write(set);
    // Three bytes less cuts into the last entry, the input condition, while the rule and time
    // entries stay whole. The set must still end up empty.
    bytes.resize(bytes.size() - 3);
    DlgConditionSet read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Fail);
    EXPECT_EQ(read.GetNumConditions(), 0);
    // The stream's own lines come first; the set's line names the class.
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "Condition set in \"\" cannot be read: an object of class \"DlgConditionInput\" whose "
                              "data cannot be read.");
    // Without this the lines of the truncated read would still be there and break the exact
    // comparison below.
    mCapture.Clear();

    // The first four bytes are the count in little-endian order, 0x7FFFFFFF or 2147483647, with
    // just four bytes left after it. The count has to be rejected against the stream size before
    // entries are read.
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    EXPECT_EQ(Read(read, huge), eMetaOp_Fail);
    EXPECT_EQ(read.GetNumConditions(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Condition set in \"\" cannot be read: 2147483647 entries do not fit in the stream."});
}

TEST_F(DlgConditionSetTest, CopiesCopyTheirConditionsAndShareNone)
{
    DlgConditionSet set;
    FillThreeKinds(set);
    DlgConditionSet copy(set);
    ASSERT_EQ(copy.GetNumConditions(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy.GetCondition(i), set.GetCondition(i));
        EXPECT_EQ(copy.GetCondition(i)->GetID(), set.GetCondition(i)->GetID());
        EXPECT_EQ(copy.GetCondition(i)->GetMetaClassDescription(), set.GetCondition(i)->GetMetaClassDescription());
    }
    EXPECT_EQ(static_cast<DlgConditionRule*>(copy.GetCondition(0))->mRule.mName, "has key");
    // Clearing the source destroys its conditions, so the copy can still give 2.5 afterwards only
    // if it has its own.
    set.Clear();
    EXPECT_EQ(static_cast<DlgConditionTime*>(copy.GetCondition(1))->mSeconds, 2.5f);
}

TEST_F(DlgConditionSetTest, ConditionsMakeTheInstanceOfTheirKindWatchingThemWeakly)
{
    DlgConditionSet set;
    FillThreeKinds(set);
    std::unique_ptr<DlgConditionInstance> rule = set.GetCondition(0)->CreateInstance();
    std::unique_ptr<DlgConditionInstance> time = set.GetCondition(1)->CreateInstance();
    std::unique_ptr<DlgConditionInstance> input = set.GetCondition(2)->CreateInstance();
    EXPECT_NE(dynamic_cast<DlgConditionInstanceRule*>(rule.get()), nullptr);
    EXPECT_NE(dynamic_cast<DlgConditionInstanceTime*>(time.get()), nullptr);
    EXPECT_NE(dynamic_cast<DlgConditionInstanceInput*>(input.get()), nullptr);
    EXPECT_EQ(rule->GetCondition(), set.GetCondition(0));
    // The condition can die under its instance.
    set.Clear();
    EXPECT_EQ(rule->GetCondition(), nullptr);
    // With the condition gone, evaluation yields false instead of reaching through the dead
    // pointer; the empty context is not needed to get there.
    EXPECT_FALSE(rule->Evaluate(Ptr<DlgContext>()));
    EXPECT_FALSE(time->Evaluate(Ptr<DlgContext>()));
}

} // namespace
} // namespace dlg_test
