// The classic dialogs' callbacks as the dialog system calls them: which
// setters keep earlier callbacks, what a name without a function does, and
// switches that only ever turn on.

#include <string>

#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogTimedText.h"
#include "dialog/ui/DialogUI.h"
#include "Install/EngineInstall.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

// Registers Lua functions as dialog callbacks through the script setters, then fires the events
// from C++ and compares what was called. SetUp() defines recording functions that append their
// name and the event's id to a Lua table, and Calls() reads that table and empties it. Other tests
// read the behaviour bits, the timed text switch and the callback references directly from the
// dialog singletons and the Lua state.
class DialogUIFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    EngineInstallWithTypes<EngineLibrary::eDialog, EngineLibrary::eRender> mDialogInstall;

    void SetUp() override
    {
        scriptfunctions_test::ScriptFunctionTest::SetUp();
        // Record('A') returns a function that appends its name and the id it is given, so firing
        // an event with 4 records "A4". Run() gives back the error text, which is empty when the
        // script ran.
        ASSERT_EQ(Run("calls = {}\n"
                      "function Record(name) return function(id) calls[#calls + 1] = name .. id end end\n"
                      "A, B, C, D = Record('A'), Record('B'), Record('C'), Record('D')"),
                  "");
    }

    void TearDown() override
    {
        // The switch belongs to the program, not to the installed library.
        *GetTimedTextCreateChoresFlag() = 0;
        scriptfunctions_test::ScriptFunctionTest::TearDown();
    }

    static DialogUI& UI() { return *DialogUI::Get(); }
    static DialogManager& Manager() { return *DialogManager::Get(); }

    // The calls recorded since the last look, in order.
    std::string Calls()
    {
        // Joining an empty table gives the empty text, so "" means that no callback ran.
        const std::string calls = Eval("table.concat(calls, ' ')");
        Run("calls = {}");
        return calls;
    }
};

TEST_F(DialogUIFunctionsTest, TheBeginningsAndEndsAppendWhileChoicesAndTheDialogsBeginAndEndReplace)
{
    struct Case {
        const char* mpSetter;
        DialogUI::Event mEvent;
        // What is recorded after 'A' and then 'B' were set and the event fired with 4: "A4 B4" for
        // a setter that appends, "B4" for one that replaces.
        const char* mpCalled;
    };
    const Case cases[] = {
        {"DialogUISetNewChoiceCallback", DialogUI::eNewChoice, "B4"},
        {"DialogUISetDlgBeginCallback", DialogUI::eDialogBegin, "B4"},
        {"DialogUISetDlgEndCallback", DialogUI::eDialogEnd, "B4"},
        {"DialogUISetBranchBeginCallback", DialogUI::eBranchBegin, "A4 B4"},
        {"DialogUISetBranchEndCallback", DialogUI::eBranchEnd, "A4 B4"},
        {"DialogUISetItemBeginCallback", DialogUI::eItemBegin, "A4 B4"},
        {"DialogUISetItemEndCallback", DialogUI::eItemEnd, "A4 B4"},
        {"DialogUISetExchangeBeginCallback", DialogUI::eExchangeBegin, "A4 B4"},
        {"DialogUISetExchangeEndCallback", DialogUI::eExchangeEnd, "A4 B4"},
    };
    for (const Case& c : cases) {
        const std::string setter = c.mpSetter;
        // select('#', ...) counts the values a call returns, so "0" shows that the setter returns
        // nothing, not even nil. Lua evaluates the arguments from left to right here, so 'A' is
        // set before 'B'.
        ASSERT_EQ(Results("select('#', " + setter + "('A')), select('#', " + setter + "('B'))"),
                  (std::vector<std::string>{"0", "0"}))
            << setter;
        UI().Fire(c.mEvent, 4);
        EXPECT_EQ(Calls(), c.mpCalled) << setter;
        // No other list took the callbacks.
        for (int event = 0; event < DialogUI::eEventCount; ++event) {
            if (event != c.mEvent)
                UI().Fire(static_cast<DialogUI::Event>(event), 9);
        }
        EXPECT_EQ(Calls(), "") << setter;
        // Later cases fire this event too, as one of the others, and a callback left here would
        // then be recorded.
        UI().GetCallbacks(c.mEvent).Clear();
    }
    EXPECT_EQ(mCapture.Lines(), scriptfunctions_test::Lines{});
}

TEST_F(DialogUIFunctionsTest, TheSameNameAppendedTwiceRunsTwiceAndAReplacingSetterDropsEveryEarlierOne)
{
    // A name given twice is not merged: it keeps both places in the order of the calls.
    Run("DialogUISetItemBeginCallback('A') DialogUISetItemBeginCallback('B') DialogUISetItemBeginCallback('A')");
    UI().Fire(DialogUI::eItemBegin, 2);
    EXPECT_EQ(Calls(), "A2 B2 A2");
    Run("DialogUISetDlgBeginCallback('C') DialogUISetDlgBeginCallback('D') DialogUISetDlgBeginCallback('D')");
    UI().Fire(DialogUI::eDialogBegin, 3);
    EXPECT_EQ(Calls(), "D3");
    // Setting 'D' twice still leaves one entry, since the replacing setter empties the list first.
    EXPECT_EQ(UI().GetCallbacks(DialogUI::eDialogBegin).GetCount(), 1);
}

TEST_F(DialogUIFunctionsTest, ANameWithoutAFunctionIsAcceptedAndCallsNothingEvenOnceDefined)
{
    // 'Later' has no function yet, and the missing, number, table and empty names lead to none
    // either. None of these calls raises an error or hinders 'A'.
    Run("DialogUISetItemBeginCallback('Later') DialogUISetItemBeginCallback('A')\n"
        "DialogUISetItemBeginCallback() DialogUISetItemBeginCallback(7) DialogUISetItemBeginCallback({})\n"
        "DialogUISetItemBeginCallback('')");
    // Both names get a function only now. That "A5" stands alone shows the lookup happened in the
    // setter and is not repeated when the event fires.
    Run("Later = Record('L') _G['7'] = Record('7')");
    UI().Fire(DialogUI::eItemBegin, 5);
    EXPECT_EQ(Calls(), "A5");
    // The replacing setters likewise: the list holds one callback that does nothing.
    Run("DialogUISetNewChoiceCallback('A') DialogUISetNewChoiceCallback('Nobody')");
    // 'Nobody' has no function but still pushed out 'A', so nothing is recorded.
    UI().Fire(DialogUI::eNewChoice, 5);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(mCapture.Lines(), scriptfunctions_test::Lines{});
}

TEST_F(DialogUIFunctionsTest, TheGlobalIsTakenAsItIsWhenTheSetterRuns)
{
    // The global A changes after the setter ran, yet the event calls the earlier function: "A1",
    // not "changed1".
    Run("DialogUISetExchangeBeginCallback('A') A = Record('changed')");
    UI().Fire(DialogUI::eExchangeBegin, 1);
    EXPECT_EQ(Calls(), "A1");
}

TEST_F(DialogUIFunctionsTest, BehaviourBitsAreSetOneByOneAndNeverCleared)
{
    EXPECT_EQ(Manager().GetBehaviorFlags(), 0);
    // Each number is the whole flag word after the call. The steps add 4, 4 again, 1, 8, 2 and 1
    // again, giving 4, 4, 5, 13, 15, 15.
    const std::pair<const char*, int> steps[] = {
        {"DialogSetBGChoreBehaviorVersion2", 4}, {"DialogSetBGChoreBehaviorVersion2", 4},
        {"DialogSetBCEnterItemBehavior", 5},     {"DialogSetAllowDispTextForEmptyExchangesBehavior", 13},
        {"DialogSetBCItemExecuteBehavior", 15},  {"DialogSetBCEnterItemBehavior", 15},
    };
    for (const auto& [setter, flags] : steps) {
        // Arguments change nothing: no call clears a bit.
        EXPECT_EQ(Results(std::string("select('#', ") + setter + "(0, false, nil))"), std::vector<std::string>{"0"});
        EXPECT_EQ(Manager().GetBehaviorFlags(), flags) << setter;
    }
    // The create-chores switch is separate from the behaviour flags: the six calls above leave it
    // at 0.
    EXPECT_EQ(*GetTimedTextCreateChoresFlag(), 0);
    // The false in the second call does not turn the switch off again.
    Run("TimedTextUseCreateChores() TimedTextUseCreateChores(false)");
    EXPECT_EQ(*GetTimedTextCreateChoresFlag(), 1);
    EXPECT_EQ(mCapture.Lines(), scriptfunctions_test::Lines{});
}

TEST_F(DialogUIFunctionsTest, TheTestFunctionIsReferencedOnceAndTheRepeatedExchangeFunctionKeptByName)
{
    Run("DialogUISetDlgTestCallback('C')");
    const int first = UI().GetDlgTestCallback();
    // A reference of 0 means that no function is set, as the 'Nobody' call further down shows.
    EXPECT_NE(first, 0);
    Run("DialogUISetDlgTestCallback('D')");
    const int second = UI().GetDlgTestCallback();
    // Pushes the referenced function and the global D side by side. Raw equality of functions is
    // identity, so this proves that the reference holds D itself.
    ScriptManager::PushReference(L(), second);
    lua_getfield(L(), LUA_GLOBALSINDEX, "D");
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    // Empties the Lua stack, so the indices -1 and -2 below mean the next pair only.
    lua_settop(L(), 0);
    // The first reference was let go of: the slot holds nothing of C's now.
    if (first != second) {
        // A released slot may be handed out again. If D got C's old number the two are equal, and
        // there is no separate slot to look at.
        ScriptManager::PushReference(L(), first);
        lua_getfield(L(), LUA_GLOBALSINDEX, "C");
        EXPECT_FALSE(lua_rawequal(L(), -1, -2));
        lua_settop(L(), 0);
    }
    Run("DialogUISetDlgTestCallback('Nobody')");
    EXPECT_EQ(UI().GetDlgTestCallback(), 0);

    // No function called Repeated exists here, and the name is kept all the same. The number 12 is
    // not taken as a name and leaves the empty string.
    Run("DialogSetExchangeRepeatedCallback('Repeated')");
    EXPECT_EQ(Manager().GetExchangeRepeatedCallback(), String("Repeated"));
    Run("DialogSetExchangeRepeatedCallback(12)");
    EXPECT_EQ(Manager().GetExchangeRepeatedCallback(), String());
}

} // namespace
