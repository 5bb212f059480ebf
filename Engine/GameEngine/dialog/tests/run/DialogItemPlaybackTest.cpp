#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/tests/run/DialogPlayTestSupport.h"
#include "dlg/tests/DlgRuleAnswers.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Mode = DialogItem::EnumPlaybackMode;

class DialogItemPlaybackTest : public DialogPlayTest {
protected:
    // What each visit plays (-1: the item is not visible), as a branch plays
    // it: a new instance a visit, the next exchange chosen at its end.
    static std::vector<int> Visits(const Ptr<DialogItem>& item, int count)
    {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            DialogItemInstance visit(item, String(), -1, 0);
            if (!visit.IsVisible()) {
                seen.push_back(-1);
                continue;
            }
            seen.push_back(visit.GetCurrentExchangeIndex());
            visit.AdvanceToNextExchange();
        }
        return seen;
    }
    static bool IsPermutation(std::vector<int> part, std::vector<int> of)
    {
        std::sort(part.begin(), part.end());
        std::sort(of.begin(), of.end());
        return part == of;
    }
    static std::vector<int> Slice(const std::vector<int>& all, size_t from, size_t count)
    {
        return std::vector<int>(all.begin() + long(from), all.begin() + long(from + count));
    }
};

// Acceptance 1: the sequential modes over visits.
TEST_F(DialogItemPlaybackTest, SequentialModesLoopRepeatTheFinalOrDieOff)
{
    struct Case {
        int mode;
        int exchanges;
        std::vector<int> visits;
    };
    const Case cases[] = {
        {Mode::eSequentialLooping, 3, {0, 1, 2, 0, 1, 2, 0}},
        {Mode::eSequentialRepeatFinal, 3, {0, 1, 2, 2, 2}},
        {Mode::eSequentialDieOff, 3, {0, 1, 2, -1, -1}},
        {Mode::eSequentialDieOff, 1, {0, -1, -1}},
        {Mode::eSequentialLooping, 1, {0, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Ptr<DialogItem> item = NewSoloItem(("Item" + std::to_string(n++)).c_str(), c.exchanges, c.mode);
        EXPECT_EQ(Visits(item, int(c.visits.size())), c.visits) << "mode " << c.mode << " of " << c.exchanges;
    }
    // Dying off is kept in the state.
    const Ptr<DialogItem> gone = NewSoloItem("Gone", 1, Mode::eSequentialDieOff);
    Visits(gone, 1);
    bool visible = true;
    ASSERT_NE(StateOf(*gone), nullptr);
    EXPECT_TRUE(StateOf(*gone)->GetKeyValue(Symbol("dlg visible"), visible, 1));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(gone->IsVisible());
}

// Acceptance 1: shuffling modes play random orders without repeats, over the
// engine's seeded generator.
TEST_F(DialogItemPlaybackTest, ShuffleModesPlayRandomRoundsWithoutRepeats)
{
    for (uint32_t seed : {1u, 7u, 12345u}) {
        RandomNumbers::Seed(seed);
        const std::string tag = std::to_string(seed);

        const std::vector<int> all = Visits(NewSoloItem(("All" + tag).c_str(), 3, Mode::eShuffleRepeatAll), 9);
        for (size_t round = 0; round < 3; ++round)
            EXPECT_TRUE(IsPermutation(Slice(all, round * 3, 3), {0, 1, 2})) << testing::PrintToString(all);
        EXPECT_NE(all[3], all[2]) << "a new round does not begin with the last one";
        EXPECT_NE(all[6], all[5]);

        const std::vector<int> final = Visits(NewSoloItem(("Final" + tag).c_str(), 3, Mode::eShuffleRepeatFinal), 6);
        EXPECT_TRUE(IsPermutation(Slice(final, 0, 2), {0, 1})) << testing::PrintToString(final);
        EXPECT_EQ(Slice(final, 2, 4), std::vector<int>({2, 2, 2, 2}));

        const std::vector<int> die = Visits(NewSoloItem(("Die" + tag).c_str(), 3, Mode::eShuffleDieOff), 5);
        EXPECT_TRUE(IsPermutation(Slice(die, 0, 3), {0, 1, 2})) << testing::PrintToString(die);
        EXPECT_EQ(Slice(die, 3, 2), std::vector<int>({-1, -1}));
    }
    // The same seed, the same orders.
    RandomNumbers::Seed(99);
    const std::vector<int> first = Visits(NewSoloItem("Again1", 4, Mode::eShuffleRepeatAll), 8);
    RandomNumbers::Seed(99);
    EXPECT_EQ(Visits(NewSoloItem("Again2", 4, Mode::eShuffleRepeatAll), 8), first);
}

// Mode 6, decided: the first exchange once, then the others in shuffled
// rounds for ever; a reset of the item starts with the first again.
TEST_F(DialogItemPlaybackTest, FirstThenShuffleRepeatRemainingPlaysTheFirstOnceThenRoundsOfTheOthers)
{
    for (uint32_t seed : {1u, 3u, 777u}) {
        RandomNumbers::Seed(seed);
        const Ptr<DialogItem> item =
            NewSoloItem(("Six" + std::to_string(seed)).c_str(), 4, Mode::eFirstThenShuffleRepeatRemaining);
        const std::vector<int> visits = Visits(item, 10);
        EXPECT_EQ(visits[0], 0) << testing::PrintToString(visits);
        for (size_t round = 0; round < 3; ++round)
            EXPECT_TRUE(IsPermutation(Slice(visits, 1 + round * 3, 3), {1, 2, 3})) << testing::PrintToString(visits);
        EXPECT_NE(visits[4], visits[3]);
        DialogItemInstance(item, String(), -1, 0).ResetCurrentExchange();
        EXPECT_EQ(Visits(item, 1), std::vector<int>({0}));
    }
    // With one exchange, or none of the others visible, the first repeats.
    EXPECT_EQ(Visits(NewSoloItem("SixAlone", 1, Mode::eFirstThenShuffleRepeatRemaining), 3),
              std::vector<int>({0, 0, 0}));
    dlg_test::RuleAnswers rules;
    rules.mHolds["hidden"] = false;
    const Ptr<DialogItem> hidden = NewSoloItem("SixHidden", 3, Mode::eFirstThenShuffleRepeatRemaining);
    for (int i = 1; i < 3; ++i)
        hidden->GetExchange(i)->GetRule()->mName = "hidden";
    EXPECT_EQ(Visits(hidden, 3), std::vector<int>({0, 0, 0}));
}

// Acceptance 1: exchanges that are not visible are passed over, and an item
// none of whose exchanges is visible is not visible.
TEST_F(DialogItemPlaybackTest, InvisibleExchangesArePassedOver)
{
    dlg_test::RuleAnswers rules;
    rules.mHolds["hidden"] = false;
    const Ptr<DialogItem> looping = NewSoloItem("Looping", 3, Mode::eSequentialLooping);
    looping->GetExchange(1)->GetRule()->mName = "hidden";
    EXPECT_EQ(Visits(looping, 5), std::vector<int>({0, 2, 0, 2, 0}));

    const Ptr<DialogItem> shuffled = NewSoloItem("Shuffled", 3, Mode::eShuffleRepeatAll);
    shuffled->GetExchange(0)->GetRule()->mName = "hidden";
    for (int visit : Visits(shuffled, 8))
        EXPECT_NE(visit, 0);

    const Ptr<DialogItem> none = NewSoloItem("None", 2, Mode::eSequentialLooping);
    none->GetExchange(0)->GetRule()->mName = "hidden";
    none->GetExchange(1)->GetRule()->mName = "hidden";
    EXPECT_FALSE(none->IsVisible());
    EXPECT_TRUE(NewSoloItem("Empty", 0, Mode::eSequentialLooping)->IsVisible()) << "no exchanges: visible";
}

// Bad run-time state reads as the defaults and indexes nothing out of range.
TEST_F(DialogItemPlaybackTest, DamagedStateReadsAsTheDefaults)
{
    const Ptr<DialogItem> item = NewSoloItem("Damaged", 2, Mode::eSequentialLooping);
    Visits(item, 1);
    PropertySet* state = StateOf(*item);
    ASSERT_NE(state, nullptr);
    state->SetKeyValue(Symbol("dlg current exchange index"), int32_t(99), true);
    state->SetKeyValue(Symbol("dlg visible"), String("yes"), true);
    state->SetKeyValue(Symbol("dlg used exchange IDs"), true, true);
    state->SetKeyValue(Symbol("sp_0"), int32_t(5), true);
    {
        DialogItemInstance visit(item, String(), -1, 0);
        EXPECT_TRUE(visit.IsVisible());
        EXPECT_EQ(visit.GetCurrentExchangeIndex(), 0);
        EXPECT_FALSE(visit.IsSpoken(0));
        state = nullptr;
    }
    state = StateOf(*item);
    ASSERT_NE(state, nullptr);
    state->SetKeyValue(Symbol("dlg current exchange index"), int32_t(-7), true);
    EXPECT_EQ(Visits(item, 2), std::vector<int>({0, 1}));

    // A value of another kind under the item's key gives way to a new state.
    Store()->SetKeyValue(Symbol(String::Format("%u", item->mUID)), int32_t(3), true);
    EXPECT_EQ(Visits(item, 1), std::vector<int>({0}));
    EXPECT_NE(StateOf(*item), nullptr);
}

// Acceptance 2: a temporary instance made for a question leaves no key when
// it changed nothing; one that shuffled leaves its round.
TEST_F(DialogItemPlaybackTest, ATemporaryInstanceThatChangedNothingLeavesNoKey)
{
    const Ptr<DialogItem> plain = NewSoloItem("Plain", 2, Mode::eSequentialLooping);
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_EQ(DialogItemInstance(plain, String(), -1, 0).GetDisplayText(), "");
    Manager().Update();
    EXPECT_FALSE(HasState(*plain));

    const Ptr<DialogItem> shuffled = NewSoloItem("Shuffled", 2, Mode::eShuffleRepeatAll);
    EXPECT_TRUE(shuffled->IsVisible());
    Manager().Update();
    EXPECT_TRUE(HasState(*shuffled)) << "its first round is state";
}

// Acceptance 2: the second play of an exchange calls the exchange-repeated
// function with its id; the first only records it.
TEST_F(DialogItemPlaybackTest, PlayingAnExchangeAgainCallsTheRepeatedFunction)
{
    const Ptr<DialogItem> bark = mpResource->FindSoloItem(String("Bark"), false);
    ASSERT_TRUE(bark);
    bark->mUID = NextUID();
    const Ptr<DialogExchange> exchange = bark->AddExchange();
    exchange->mUID = NextUID();
    Manager().SetExchangeRepeatedCallback(String("Note"));

    ASSERT_NE(Run("Bark"), -1);
    Frames(3);
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_THAT(ScriptLog(), IsEmpty());
    DCArray<unsigned int> used;
    ASSERT_NE(StateOf(*bark), nullptr);
    ASSERT_TRUE(StateOf(*bark)->GetKeyValue(Symbol("dlg used exchange IDs"), used, 1));
    EXPECT_THAT(std::vector<unsigned int>(used.begin(), used.end()), ElementsAre(exchange->mUID));

    ASSERT_NE(Run("Bark"), -1);
    Frames(3);
    EXPECT_THAT(ScriptLog(), ElementsAre(std::to_string(exchange->mUID)));
}

} // namespace
} // namespace dialog_run_test
