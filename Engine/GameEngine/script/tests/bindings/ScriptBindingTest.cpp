/*
 * Checks how C functions reach Lua as globals: an entry links itself into a binding group when
 * constructed, and publishing walks the groups to set one global per entry. Two entries at file
 * scope join the engine's own groups before a test runs, so the state built by the fixture already
 * has them. Other tests build local groups and publish or search them directly. The last test puts
 * a clashing name into an engine group and follows the refusal through start-up and recovery.
 */
#include <string>
#include <vector>

#include "script/bindings/ScriptBindingGroups.h"
#include "script/tests/ScriptTestSupport.h"

namespace script_test {
namespace {

int ReturnsSeven(lua_State* L)
{
    lua_pushnumber(L, 7);
    return 1;
}

int ReturnsEight(lua_State* L)
{
    lua_pushnumber(L, 8);
    return 1;
}

// Entries in two of the engine's own groups, published into every state.
ScriptBindingEntry sSeven(GetScriptBindingGroup(eScriptGroupAgent), &ReturnsSeven, "BindingTestSeven");
ScriptBindingEntry sEight(GetScriptBindingGroup(eScriptGroupAccount), &ReturnsEight, "BindingTestEight");

class ScriptBindingTest : public ScriptTest {
protected:
    // Records the names of new globals in the order they are set.
    void RecordNewGlobals()
    {
        // Lua calls __newindex only for keys the table lacks, so overwriting a global is not
        // recorded; rawset stores the value without calling the handler again.
        EXPECT_EQ(Run("published = {}\n"
                      "setmetatable(_G, {__newindex = function(t, k, v)\n"
                      "  rawset(t, k, v) published[#published + 1] = k end})"),
                  "");
    }
};

TEST_F(ScriptBindingTest, EngineGroupsArePublishedIntoEveryState)
{
    EXPECT_EQ(Eval("BindingTestSeven() + BindingTestEight()"), "15");
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(Eval("BindingTestSeven()"), "7");
}

TEST_F(ScriptBindingTest, GroupsPublishInOrderAndEntriesNewestFirst)
{
    // The groups and their entries are locals, so they vanish together and leave the engine's
    // groups untouched.
    ScriptBindingGroup groups[2] = {{"first"}, {"second"}};
    ScriptBindingEntry a(groups[0], &ReturnsSeven, "OrderA");
    ScriptBindingEntry b(groups[0], &ReturnsSeven, "OrderB");
    ScriptBindingEntry c(groups[1], &ReturnsEight, "OrderC");
    ScriptBindingEntry d(groups[1], &ReturnsEight, "OrderD");
    RecordNewGlobals();
    PublishScriptBindings(L(), groups, 2);
    EXPECT_EQ(Eval("table.concat(published, \",\")"), "OrderB,OrderA,OrderD,OrderC");
    ScriptBindingGroup single = {"single"};
    ScriptBindingEntry e(single, &ReturnsEight, "OrderE");
    ScriptBindingEntry f(single, &ReturnsEight, "OrderF");
    // Eval's own "__result" was recorded as a new global after the list was read, so the list is
    // emptied here.
    EXPECT_EQ(Run("published = {}"), "");
    ScriptManager::RegisterFunctionList(single);
    EXPECT_EQ(Eval("table.concat(published, \",\")"), "OrderF,OrderE");
    EXPECT_EQ(Eval("OrderA()"), "7");
}

TEST_F(ScriptBindingTest, TheEngineTableHasEveryGroupOnce)
{
    ScriptBindingDuplicate duplicate;
    EXPECT_FALSE(FindDuplicateScriptBinding(GetScriptBindingGroups(), eScriptGroupCount, duplicate));
    EXPECT_EQ(&GetScriptBindingGroup(eScriptGroupActing), &GetScriptBindingGroups()[0]);
    EXPECT_EQ(&GetScriptBindingGroup(eScriptGroupAccount), &GetScriptBindingGroups()[48]);
}

TEST_F(ScriptBindingTest, ADuplicateNameIsFoundWithBothGroups)
{
    ScriptBindingGroup groups[3] = {{"first"}, {"second"}, {"third"}};
    ScriptBindingEntry a(groups[0], &ReturnsSeven, "Unique");
    ScriptBindingEntry b(groups[1], &ReturnsSeven, "Twice");
    ScriptBindingEntry c(groups[2], &ReturnsEight, "Twice");
    ScriptBindingDuplicate duplicate;
    ASSERT_TRUE(FindDuplicateScriptBinding(groups, 3, duplicate));
    EXPECT_STREQ(duplicate.mpName, "Twice");
    EXPECT_EQ(duplicate.mpFirstGroup, &groups[1]);
    EXPECT_EQ(duplicate.mpSecondGroup, &groups[2]);
    // With a count of 2 the search covers only "Unique" and "Twice", so the third group's entry is
    // not seen.
    EXPECT_FALSE(FindDuplicateScriptBinding(groups, 2, duplicate));
}

TEST_F(ScriptBindingTest, ADuplicateNameStopsStartUp)
{
    ScriptManager::Shutdown();
    // This entry is a local in a group that outlives the test, so the unlinking below must be
    // reached; a failed ASSERT in between would skip it.
    ScriptBindingEntry twice(GetScriptBindingGroup(eScriptGroupScene), &ReturnsEight, "BindingTestSeven");
    SetPreference("Project Script", "");
    EXPECT_FALSE(ScriptManager::Startup());
    EXPECT_EQ(ScriptManager::GetState(), nullptr);
    EXPECT_FALSE(ScriptManager::Initialize());
    EXPECT_EQ(ScriptManager::GetState(), nullptr);
    const Line line{0, "ScriptError",
                    "Script function \"BindingTestSeven\" is registered twice (groups \"agents\" and \"scenes\"); "
                    "scripts cannot start."};
    // One line comes from Startup and one from Initialize; SetPreference cleared the capture
    // before both.
    EXPECT_EQ(mCapture.Lines(), (Lines{line, line}));
    // Unlink the test's entry again (it is the newest of its group).
    GetScriptBindingGroup(eScriptGroupScene).mpHead = twice.mpNext;
    EXPECT_TRUE(ScriptManager::Startup());
    EXPECT_NE(ScriptManager::GetState(), nullptr);
}

} // namespace
} // namespace script_test
