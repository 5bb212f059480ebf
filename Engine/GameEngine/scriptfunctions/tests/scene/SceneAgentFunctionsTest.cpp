/*
 * Checks the script functions that list, add, place, capture, restore and delete the agents of a
 * scene. A scene keeps a record with its own property set for each name, and the live agent of a
 * record exists once the scene is initialized, so a record can be there without an agent. The
 * tests build "yard.scene" in C++, run Lua that calls it 'yard', and then look at the records, the
 * agents or the text the script passed to Note. An empty result from Run means the script raised
 * no error.
 */
#include "meta/MathTypeDescriptions.h"
#include "scene/agents/AgentKeys.h"
#include "script/values/LUAFunction.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Lines;
using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// Fixture with helpers for both sides of a scene: the stored start values in a record, and the
// live agents as Lua sees them.
class SceneAgentFunctionsTest : public SceneFunctionTest {
protected:
    // A live scene "yard.scene" with records for the names, whose agents exist.
    Scene& LiveYard(std::initializer_list<const char*> names)
    {
        Scene& yard = NewScene("yard.scene");
        for (const char* name : names)
            yard.AddAgent(name, Handle<PropertySet>());
        // Agents are made for the records present at this point, so the names are added first.
        // Tests add "Later" after this call to get a record without an agent.
        yard.Initialize();
        // Drops what building the scene logged, so a test sees its own lines.
        mCapture.Clear();
        return yard;
    }

    static Vector3 StoredPosition(Scene::AgentInfo& record)
    {
        // No test expects this value, so a record without a start position cannot pass as a match.
        Vector3 position(-1.0f, -1.0f, -1.0f);
        record.mAgentSceneProps.GetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, 0);
        return position;
    }

    // The agent's table as the global of its name.
    static void SetAgentGlobal(const char* name)
    {
        // Pushes the agent's table and lua_setfield pops it again, which leaves the stack as it
        // was. With the global, a script can compare returned agents by identity.
        PushAgentToLua(L(), Agent::FindAgent(Symbol(name)));
        lua_setfield(L(), LUA_GLOBALSINDEX, name);
    }

    static bool StoredVisibility(Scene::AgentInfo& record)
    {
        bool visible = false;
        // A record without the key fails the test here, so false means a stored false.
        EXPECT_TRUE(record.mAgentSceneProps.GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 1));
        return visible;
    }
};

TEST_F(SceneAgentFunctionsTest, NamesAreListedInByteOrder)
{
    Scene& yard = NewScene("yard.scene");
    // Records are named without regard to case: "B" finds "b".
    for (const char* name : {"b", "A", "c", "_x", "Zed", "B"})
        yard.AddAgent(name, Handle<PropertySet>());
    // Byte order puts capitals before "_" and "_" before small letters: A, Zed, _x, b, c. Adding
    // "B" made no sixth record, and the first spelling stays.
    EXPECT_EQ(Noted("Note(unpack(SceneGetAgentNames('yard')))"), Names{"A Zed _x b c"});
    EXPECT_EQ(Noted("Note(SceneGetAgentNames('nowhere'))"), Names{""});
}

TEST_F(SceneAgentFunctionsTest, AddAndPlaceRecords)
{
    Scene& yard = NewScene("yard.scene");
    NewSet("crate.prop");
    // The calls that cannot work are mixed in on purpose: a missing property set adds no record,
    // and placing an unknown agent does nothing. Neither raises an error, so the whole chunk runs
    // to its end.
    ASSERT_EQ(Run("SceneAddAgent('yard', 'Crate', 'crate.prop')\n"
                  "SceneAddAgent('yard', 'Ghost', 'missing.prop')\n"
                  "SceneSetAgentStartPosition('yard', 'Crate', 1, 2.5, -3)\n"
                  "SceneSetAgentStartQuaternion('yard', 'Crate', 0, 0, 2, 2)\n"
                  "SceneSetAgentStartPosition('yard', 'Nobody', 1, 2, 3)"),
              "");
    EXPECT_EQ(RecordNames(yard), Names{"Crate"});
    Scene::AgentInfo* crate = yard.FindAgentInfo(Symbol("Crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(StoredPosition(*crate), Vector3(1.0f, 2.5f, -3.0f));
    Quaternion rotation;
    EXPECT_TRUE(crate->mAgentSceneProps.GetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, rotation, 0));
    // The rotation is stored as given; (0, 0, 2, 2) is not scaled to unit length.
    EXPECT_EQ(rotation, Quaternion(0.0f, 0.0f, 2.0f, 2.0f));

    // An existing record keeps what it has.
    ASSERT_EQ(Run("SceneAddAgent('yard', 'crate', 'crate.prop')"), "");
    // 'crate' finds "Crate", so no second record appears and the start position set above is kept.
    EXPECT_EQ(RecordNames(yard), Names{"Crate"});
    EXPECT_EQ(StoredPosition(*crate), Vector3(1.0f, 2.5f, -3.0f));
}

TEST_F(SceneAgentFunctionsTest, ParentNamesAreSeparateResults)
{
    Scene& yard = NewScene("yard.scene");
    NewSet("base.prop");
    NewSet("extra.prop");
    Scene::AgentInfo* crate = yard.AddAgent("Crate", Handle<PropertySet>(String("base.prop")));
    ASSERT_NE(crate, nullptr);
    // The record now has three parents, but "gone.prop" was never created, so the list below holds
    // the other two.
    crate->mAgentSceneProps.AddParent(Handle<PropertySet>(String("extra.prop")), false);
    crate->mAgentSceneProps.AddParent(Handle<PropertySet>(String("gone.prop")), false);
    yard.AddAgent("Bare", Handle<PropertySet>());

    // The names come as separate results, gathered here by the braces, and are sorted so that the
    // test does not depend on the order of the parents.
    EXPECT_EQ(Noted("local names = {SceneGetAgentScenePropNames('yard', 'Crate')}\n"
                    "table.sort(names) Note(#names, unpack(names))"),
              Names{"2 base.prop extra.prop"});
    // A record without parents gives no results, while an unknown agent gives one nil. Only the
    // count from select tells the two apart.
    EXPECT_EQ(Noted("Note(select('#', SceneGetAgentScenePropNames('yard', 'Bare')))"), Names{"0"});
    EXPECT_EQ(Noted("Note(select('#', SceneGetAgentScenePropNames('yard', 'Nobody')),\n"
                    "     SceneGetAgentScenePropNames('yard', 'Nobody'))"),
              Names{"1 nil"});
}

TEST_F(SceneAgentFunctionsTest, ScenePropsComeAsTheRecordsSet)
{
    // "Crate" is live and is reached by name and by table. "Later" is added after the scene is
    // initialized and shows that the property set belongs to the record, not to the agent.
    Scene& yard = LiveYard({"Crate"});
    yard.AddAgent("Later", Handle<PropertySet>());
    SetAgentGlobal("Crate");
    struct Case {
        const char* agent;
        const char* noted;
    };
    // By name, by the agent's table; a record without an agent has its set too.
    const Case cases[] = {{"'Crate'", "table"}, {"Crate", "table"}, {"'Later'", "table"},
                          {"'Nobody'", "nil"},  {"nil", "nil"},     {"{}", "nil"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agent);
        EXPECT_EQ(Noted(std::string("Note(type(SceneGetAgentSceneProps('yard', ") + c.agent + ")))"), Names{c.noted});
    }
    // The handle of another resource is no agent.
    EXPECT_EQ(Noted("Note(SceneGetAgentSceneProps('yard', SceneFind('yard')))"), Names{"nil"});
}

TEST_F(SceneAgentFunctionsTest, CaptureChangesOnlyTheSelectedParts)
{
    struct Case {
        const char* what;
        bool position;
        bool visibility;
    };
    // 1 selects the position, 2 the visibility and 3 both. A missing argument, 0 and a string that
    // is no number act as 3.
    const Case cases[] = {{"", true, true},    {", 1", true, false}, {", 2", false, true},
                          {", 3", true, true}, {", 0", true, true},  {", 'x'", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& yard = LiveYard({"Crate"});
        Scene::AgentInfo* record = yard.FindAgentInfo(Symbol("Crate"));
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->mpAgent);
        // The agent is moved and hidden so that both live values differ from the stored ones. A
        // stored value that matches the agent afterwards must have been captured.
        record->mpAgent->GetNode()->SetLocalPosition(Vector3(4.0f, 5.0f, 6.0f));
        record->mpAgent->SetHidden(true);

        ASSERT_EQ(Run(std::string("SceneCaptureAgentInfo('yard', 'Crate'") + c.what + ")"), "");
        EXPECT_EQ(StoredPosition(*record) == Vector3(4.0f, 5.0f, 6.0f), c.position);
        // The agent is hidden, so a captured visibility is false; one that was not captured still
        // reads true.
        EXPECT_EQ(!StoredVisibility(*record), c.visibility);

        // The next case makes "yard.scene" again. Removing the scene and flushing it from the
        // cache gives that case a new record instead of the captured one. The flush comes last
        // because it still uses yard.
        Scene::RemoveAll();
        Cache().FlushCachedObject(yard.GetCacheInfo());
    }
}

TEST_F(SceneAgentFunctionsTest, RestorePutsLiveAgentsBack)
{
    Scene& yard = LiveYard({"Crate", "Barrel"});
    ASSERT_EQ(Run("SceneSetAgentStartPosition('yard', 'Crate', 7, 8, 9)\n"
                  "SceneRestoreAllAgents('yard')"),
              "");
    const Ptr<Agent> crate = Agent::FindAgent(Symbol("Crate"));
    ASSERT_TRUE(crate);
    // Reads the agent's node and not the record, so this checks what the restore did to the live
    // agent.
    EXPECT_EQ(crate->GetNode()->GetLocalTransform().mTrans, Vector3(7.0f, 8.0f, 9.0f));
    (void)yard;
}

TEST_F(SceneAgentFunctionsTest, DeletingARecordWithoutAnAgentRemovesOnlyTheRecord)
{
    Scene& yard = LiveYard({"Crate", "Barrel"});
    yard.AddAgent("Later", Handle<PropertySet>());
    // Deleting an unknown name raises no error and touches no other record.
    ASSERT_EQ(Run("SceneDeleteAgent('yard', 'Later') SceneDeleteAgent('yard', 'Nobody')"), "");
    EXPECT_EQ(RecordNames(yard), (Names{"Crate", "Barrel"}));
    EXPECT_TRUE(Agent::FindAgent(Symbol("Crate")));
    EXPECT_TRUE(Agent::FindAgent(Symbol("Barrel")));
    EXPECT_EQ(yard.FindAgentInfo(Symbol("Later")), nullptr);

    ASSERT_EQ(Run("SceneDeleteAgent('yard', 'Crate')"), "");
    EXPECT_EQ(RecordNames(yard), Names{"Barrel"});
    EXPECT_FALSE(Agent::FindAgent(Symbol("Crate")));
    // Two calls return the same Lua table for an agent, as == on tables compares identity here.
    EXPECT_EQ(Noted("local agents = SceneGetAgents('yard') Note(#agents, agents[1] == SceneGetAgents('yard')[1])"),
              Names{"1 true"});
}

// A destroy callback that deletes the same record again, or shuts every
// scene down, finds the record gone.
TEST_F(SceneAgentFunctionsTest, ADestroyCallbackThatDeletesAgainIsHarmless)
{
    Scene& yard = LiveYard({"Crate", "Barrel"});
    // The callback runs inside the outer SceneDeleteAgent, so both the second delete and the
    // removal of all scenes happen while the first delete is still under way.
    ASSERT_EQ(Run("function Again() SceneDeleteAgent('yard', 'Crate') SceneRemoveAll() end"), "");
    const Ptr<Agent> crate = Agent::FindAgent(Symbol("Crate"));
    ASSERT_TRUE(crate);
    crate->GetOnDestroyCallbacks().Add(new LUAFunction(String("Again")));
    ASSERT_EQ(Run("SceneDeleteAgent('yard', 'Crate')"), "");
    EXPECT_EQ(yard.FindAgentInfo(Symbol("Crate")), nullptr);
    // Deleting an agent leaves its scene live, so the empty list also proves that the callback
    // ran.
    EXPECT_TRUE(LiveSceneNames().empty());
}

TEST_F(SceneAgentFunctionsTest, AgentsListInRecordOrderSkippingRecordsWithoutAgents)
{
    Scene& yard = LiveYard({"Crate", "Barrel", "Lamp"});
    // Added after the scene is initialized, so it has no agent and the count below is 3, not 4.
    yard.AddAgent("Later", Handle<PropertySet>());
    for (const char* name : {"Crate", "Barrel", "Lamp"})
        SetAgentGlobal(name);
    // An unknown scene gives an empty table; the # operator would raise an error on nil.
    EXPECT_EQ(Noted("local agents = SceneGetAgents('yard')\n"
                    "Note(#agents, agents[1] == Crate, agents[2] == Barrel, agents[3] == Lamp,\n"
                    "     #SceneGetAgents('nowhere'))"),
              Names{"3 true true true 0"});
}

} // namespace
