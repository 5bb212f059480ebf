/*
 * Checks which element a sequence node plays on each visit, and how its place is kept between
 * visits in the state set. A test builds a dialog with Make, then each Visit plays it in a new run
 * over the same state and reports the elements seen as letters. Covered are play order, repeats,
 * lifetimes, hidden elements and shuffling. Other tests write the state out and read it back, or
 * damage the saved values, and expect the node to go on from a fitting state and to start afresh
 * from any of the damaged ones listed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/math/RandomNumbers.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"

namespace dlg_test {
namespace {

using Element = DlgNodeSequence::Element;
using ElemData = DlgNodeInstanceSequence::ElemInstanceData;
using Records = DCArray<ElemData>;

// One element: its repeat and its play position.
struct Elem {
    int mRepeat = Element::eOne;
    int mPosition = Element::eUnspecified;
};

// F: S -> SEQ -> AFTER; element E<n> heads the chain of the one text node
// <n> (A, B, C, ...).
class DlgSequenceRunTest : public DlgKindsRunTest {
public:
    // Rebuild also empties the state set, so each call starts with no saved position. Anything a
    // test wants to plant in the state must be set after this call.
    void Make(int playback, int lifetime, const std::vector<Elem>& elements)
    {
        Rebuild();
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpSequence = &Node<DlgNodeSequence>("SEQ", "S");
        mpSequence->mPlaybackMode = playback;
        mpSequence->mLifetimeMode = lifetime;
        Node<DlgNodeText>("AFTER", "SEQ");
        // Index 0 becomes element "EA" heading text node "A", index 1 "EB" heading "B", and so on.
        for (size_t i = 0; i < elements.size(); ++i)
            AddElement(std::string(1, char('A' + i)), elements[i]);
        Done();
    }
    // Can also be used on a finished dialog, but then the caller has to rebuild the parent table,
    // as Done() does for a new one.
    void AddElement(const std::string& name, const Elem& elem)
    {
        auto& element = Build().Head<Element>(mpSequence->mElements, "E" + name, name);
        element.mRepeat = elem.mRepeat;
        element.mPlayPosition = elem.mPosition;
        Node<DlgNodeText>(name, "E" + name, true);
        mElementNames.insert(name);
    }
    // One visit: the elements played ("-" for none).
    std::string Visit()
    {
        // Drops the previous run but not the state, so the sequence carries on from where the last
        // visit left it.
        mExecutor.Clear();
        NodeNameVisitor::Seen().clear();
        Start("S");
        std::string played;
        // S, SEQ and AFTER are seen too, but only names registered by AddElement are kept.
        for (const std::string& seen : NodeNameVisitor::Seen())
            if (mElementNames.count(seen))
                played += seen;
        return played.empty() ? "-" : played;
    }
    std::string Visits(int count)
    {
        std::string all;
        for (int i = 0; i < count; ++i)
            all += (i ? " " : "") + Visit();
        return all;
    }
    // The state key of that slot of the node.
    static Symbol Key(int slot)
    {
        static const std::map<int, const char*> kSuffixes = {{1, "complete cycles"}, {2, "cur elem index"},
                                                             {4, "finished"},        {5, "final shuffle"},
                                                             {6, "elem data"},       {7, "elem uses in cycle"}};
        // Derives the key from the node's id, the slot and the suffix, so tests can reach the
        // node's saved values from outside. A slot missing from the table, such as 3, makes at()
        // throw.
        DlgStatePropKeyOwner owner;
        owner.AddStateKey(Id("SEQ").mID, slot, kSuffixes.at(slot));
        return owner.GetStateKey(slot);
    }
    Records& SavedRecords()
    {
        // Returns the list inside the state set itself, so a change made through the reference
        // alters the saved state. If there is none the test fails, and a shared empty list stands
        // in so that the reference stays valid.
        Records* records = mState.GetKeyValuePtr<Records>(Key(DlgNodeInstanceSequence::eKeyElemData), false);
        EXPECT_NE(records, nullptr);
        static Records sNone;
        return records ? *records : sNone;
    }

    DlgNodeSequence* mpSequence = nullptr;
    std::set<std::string> mElementNames;
    RuleAnswers mRules;
};

struct VisitCase {
    const char* mName;
    int mPlayback;
    int mLifetime;
    std::vector<Elem> mElements;
    // Expected letters parted by spaces, one per visit, with "-" for a visit that plays nothing.
    // Its length also sets how many visits are made.
    const char* mPlayed;
};

TEST_F(DlgSequenceRunTest, ModesAndRepeatsOverVisits)
{
    using S = DlgNodeSequence;
    // Elements left as {} play once and have no fixed place. In "first and last places" A is put
    // last and C first, which leaves B in the middle: C B A.
    const VisitCase kCases[] = {
        {"sequential looping", S::eSequential, S::eLooping, {{}, {}, {}}, "A B C A B C A"},
        {"a repeat of two", S::eSequential, S::eLooping, {{Element::eTwo}, {}, {}}, "A A B C A A B"},
        {"single sequence", S::eSequential, S::eSingleSequence, {{}, {}}, "A B - - -"},
        {"repeat final", S::eSequential, S::eSingleSequenceRepeatFinal, {{}, {}}, "A B B B B"},
        {"first and last places",
         S::eSequential,
         S::eLooping,
         {{Element::eOne, Element::eLast}, {}, {Element::eOne, Element::eFirst}},
         "C B A C B A"},
        {"indefinitely", S::eSequential, S::eLooping, {{Element::eIndefinitely}, {}}, "A A A A"},
        {"max plus one", S::eSequential, S::eLooping, {{Element::eMaxPlusOne}, {}}, "A A A A A A A B A"},
        {"no element", S::eSequential, S::eLooping, {}, "- -"},
    };
    for (const VisitCase& c : kCases) {
        Make(c.mPlayback, c.mLifetime, c.mElements);
        // n visits give n letters and n - 1 spaces, so n is (length + 1) / 2: "A B - - -" has 9
        // characters and means 5 visits. This holds only while element names are one letter long.
        const int count = int((std::string(c.mPlayed).size() + 1) / 2);
        EXPECT_EQ(Visits(count), c.mPlayed) << c.mName;
    }
}

TEST_F(DlgSequenceRunTest, ACycleCountsOnceTheThirdVisitHasMovedOn)
{
    Make(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
    Visits(2);
    EXPECT_EQ(*mState.GetKeyValuePtr<int>(Key(DlgNodeInstanceSequence::eKeyCompleteCycles), false), 0);
    // The third visit plays C and then moves on at once: the cycle count goes from 0 to 1 and the
    // index wraps to 0, without waiting for a fourth visit.
    Visit();
    EXPECT_EQ(*mState.GetKeyValuePtr<int>(Key(DlgNodeInstanceSequence::eKeyCompleteCycles), false), 1);
    EXPECT_EQ(*mState.GetKeyValuePtr<int>(Key(DlgNodeInstanceSequence::eKeyCurElemIndex), false), 0);
}

TEST_F(DlgSequenceRunTest, AFinishedSequenceIsHiddenAndTheFlowPassesIt)
{
    Make(DlgNodeSequence::eSequential, DlgNodeSequence::eSingleSequence, {{}, {}});
    Visits(2);
    EXPECT_TRUE(*mState.GetKeyValuePtr<bool>(Key(DlgNodeInstanceSequence::eKeyFinished), false));
    // Being finished hides the node itself, so SEQ is neither seen nor counted and its count stays
    // at 2.
    Visit();
    EXPECT_THAT(NodeNameVisitor::Seen(), testing::ElementsAre("S", "AFTER"));
    EXPECT_EQ(Count("SEQ"), 2);
}

TEST_F(DlgSequenceRunTest, HiddenElementsAreSkippedAndNoneVisiblePlaysNothing)
{
    mRules.mHolds["hidden"] = false;
    Make(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
    // Set after Make, because a rebuilt dialog gets new elements with new rules. The answer for
    // "hidden" lives in mRules and survives the rebuild.
    D().FindChildByID(Id("EB"))->mVisCond.GetRule()->mName = "hidden";
    EXPECT_EQ(Visits(4), "A C A C");
    for (const char* id : {"EA", "EC"})
        D().FindChildByID(Id(id))->mVisCond.GetRule()->mName = "hidden";
    EXPECT_EQ(Visits(2), "- -");
    // Unlike a finished sequence, one with no visible element is still entered, so SEQ is seen
    // before the flow goes on to AFTER.
    EXPECT_THAT(NodeNameVisitor::Seen(), testing::ElementsAre("S", "SEQ", "AFTER"));
}

TEST_F(DlgSequenceRunTest, ThePositionSurvivesWritingAndReadingTheStateSet)
{
    Make(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{Element::eTwo}, {}, {}});
    EXPECT_EQ(Visits(2), "A A");
    const std::vector<uint8_t> bytes = Write(mState);
    mState.Clear();
    ASSERT_EQ(Read(mState, bytes), eMetaOp_Succeed);
    // The flag is set again after the clear and the read, as the fixture does whenever it empties
    // the state.
    mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    ASSERT_EQ(SavedRecords().GetSize(), 3);
    EXPECT_EQ(SavedRecords()[0].mElemID, Id("EA"));
    EXPECT_EQ(SavedRecords()[0].miCurNumUsesRemaining, 0);
    // Both uses of A are spent, so the restored sequence goes on with B. Had the position been
    // lost, the visits would give "A A B".
    EXPECT_EQ(Visits(3), "B C A");
}

TEST_F(DlgSequenceRunTest, ANewShuffleNeverStartsWithTheElementThatEndedTheLast)
{
    std::set<std::string> firstCycles;
    for (uint32_t k = 1; k <= 20; ++k) {
        // Seeds far apart: neighbouring seeds start the generator alike.
        const uint32_t seed = k * 2654435761u;
        // Seeding comes before the build and the visits, so the order for a given seed can be
        // repeated when a failure names it.
        RandomNumbers::Seed(seed);
        Make(DlgNodeSequence::eShuffle, DlgNodeSequence::eLooping, {{}, {}, {}});
        std::vector<std::string> played;
        // Fifteen visits to three elements make five whole cycles.
        for (int i = 0; i < 15; ++i)
            played.push_back(Visit());
        for (int cycle = 0; cycle < 5; ++cycle) {
            // Cycle 1 covers entries 3 to 5. Three plays that form the full set of three letters
            // mean that no element was repeated or left out within the cycle.
            std::set<std::string> once(played.begin() + cycle * 3, played.begin() + cycle * 3 + 3);
            EXPECT_EQ(once, (std::set<std::string>{"A", "B", "C"})) << "seed " << seed << " cycle " << cycle;
            if (cycle > 0) {
                // Compares the seam between cycles: for cycle 1, entry 3 with entry 2.
                EXPECT_NE(played[size_t(cycle * 3)], played[size_t(cycle * 3 - 1)]) << "seed " << seed;
            }
        }
        firstCycles.insert(played[0] + played[1] + played[2]);
    }
    // Three elements have six possible orders; at least three of them must turn up as first cycles
    // over the 20 seeds.
    EXPECT_GE(firstCycles.size(), 3u) << "the order is really shuffled";
}

TEST_F(DlgSequenceRunTest, ASavedFinalShuffleIsAvoidedFirst)
{
    for (uint32_t k = 1; k <= 20; ++k) {
        // Unsigned multiplication wraps modulo 2^32, so this is well defined: k = 2 gives
        // 1013904226.
        const uint32_t seed = k * 2654435761u;
        RandomNumbers::Seed(seed);
        Make(DlgNodeSequence::eShuffle, DlgNodeSequence::eLooping, {{}, {}});
        mState.SetKeyValue(Key(DlgNodeInstanceSequence::eKeyCompleteCycles), 0, true);
        // Names EA as the element that ended the previous shuffle. With only two elements,
        // avoiding it leaves B as the one possible start, whatever the seed.
        mState.SetKeyValue(Key(DlgNodeInstanceSequence::eKeyFinalShuffle), Id("EA"), true);
        EXPECT_EQ(Visit(), "B") << "seed " << seed;
    }
}

// Each way saved state can be wrong makes the next visit start a fresh
// order (A) instead of going on (B).
TEST_F(DlgSequenceRunTest, SavedStateThatDoesNotFitIsRebuiltNeverUsed)
{
    using Damage = std::function<void(DlgSequenceRunTest&)>;
    // The first entry damages nothing and shows that the sequence would otherwise go on. The
    // others are applied after one visit has played A, when the records stand in the order EA, EB,
    // EC.
    const std::pair<const char*, Damage> kDamages[] = {
        {"nothing (control)", [](DlgSequenceRunTest&) {}},
        {"an unknown id", [](DlgSequenceRunTest& t) { t.SavedRecords()[0].mElemID = Id("nobody"); }},
        {"a repeated id", [](DlgSequenceRunTest& t) { t.SavedRecords()[2].mElemID = Id("EB"); }},
        {"a count above the repeat", [](DlgSequenceRunTest& t) { t.SavedRecords()[1].miCurNumUsesRemaining = 9; }},
        {"a negative count", [](DlgSequenceRunTest& t) { t.SavedRecords()[1].miCurNumUsesRemaining = -5; }},
        {"no limit on a counted element",
         [](DlgSequenceRunTest& t) { t.SavedRecords()[1].miCurNumUsesRemaining = -1; }},
        {"a record missing", [](DlgSequenceRunTest& t) { t.SavedRecords().RemoveElement(2); }},
        {"an index past the end",
         [](DlgSequenceRunTest& t) { t.mState.SetKeyValue(Key(DlgNodeInstanceSequence::eKeyCurElemIndex), 57, true); }},
        {"an index of the wrong type",
         [](DlgSequenceRunTest& t) {
             // Removing the key first lets the next line create it anew with a String value
             // instead of an int.
             t.mState.RemoveKey(Key(DlgNodeInstanceSequence::eKeyCurElemIndex));
             t.mState.SetKeyValue(Key(DlgNodeInstanceSequence::eKeyCurElemIndex), String("1"), true);
         }},
        {"records of the wrong type",
         [](DlgSequenceRunTest& t) {
             t.mState.RemoveKey(Key(DlgNodeInstanceSequence::eKeyElemData));
             t.mState.SetKeyValue(Key(DlgNodeInstanceSequence::eKeyElemData), 3, true);
         }},
        {"an element added since",
         [](DlgSequenceRunTest& t) {
             // The dialog now has four elements while the saved list still has three records, so
             // the mismatch comes from the dialog and not from the state.
             t.AddElement("D", Elem{});
             t.D().RebuildParentTable();
         }},
    };
    for (const auto& [name, damage] : kDamages) {
        Make(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
        ASSERT_EQ(Visit(), "A");
        damage(*this);
        const bool control = std::string(name) == "nothing (control)";
        // The control goes on with B. A rejected state starts a new order, which in sequential
        // mode plays A again.
        EXPECT_EQ(Visit(), control ? "B" : "A") << name;
        // The index must be readable as an int again, even in the case that had replaced it with a
        // String.
        ASSERT_NE(mState.GetKeyValuePtr<int>(Key(DlgNodeInstanceSequence::eKeyCurElemIndex), false), nullptr) << name;
        // One more visit shows that the rebuilt state was saved and is used: B follows the fresh
        // A, while the control reaches C.
        EXPECT_EQ(Visit(), control ? "C" : "B") << name;
    }
}

} // namespace
} // namespace dlg_test
