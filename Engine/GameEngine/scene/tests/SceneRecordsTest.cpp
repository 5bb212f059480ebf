/*
 * Checks the records a scene keeps for its agents, and the chain of property sets through which an
 * agent reads its values. Records come in by three ways: as if loaded from a file, by a create
 * call from script, or borrowed from a referenced scene. The tests then look at set names, parents
 * and flags, at which values win when several levels hold a key, and at the lines printed for
 * clashing names. Others cover record order, lookups, and two open scenes with agents of the same
 * name. A borrowed record takes the referenced scene's record set as its parent, so values missing
 * in the borrowing scene are read from there.
 */
#include "ModuleTestSupport.h"
#include "SceneRecordsTestSupport.h"

using scene_test::kFilePosition;
using scene_test::kFileRotation;
using scene_test::kGivenPosition;
using scene_test::kGivenRotation;
using scene_test::Line;
using scene_test::Lines;
using scene_test::SceneRecordsTest;
using Names = std::vector<std::string>;

namespace {

// Each way an agent comes into a scene gives its sets the same names and
// the same chain: agent set -> transient set -> runtime set -> record set.
TEST_F(SceneRecordsTest, TheSetsOfEveryKindOfAgentAreNamedAndChained)
{
    enum Origin { eFileRecord, eScript, eReferenced };
    const std::pair<Origin, const char*> cases[] = {
        {eFileRecord, "Guard"},
        {eScript, "Cook"},
        {eReferenced, "Lamp"},
    };
    // This scene is never initialized, so its Lamp record stays without an agent and only lends
    // its values.
    Scene& props = NewScene("Props.scene");
    FileRecord(props, "Lamp");
    Scene& street = NewScene("Street.scene");
    FileRecord(street, "Guard");
    // The reference is in place before Initialize, which then makes the borrowed Lamp along with
    // Guard. Cook is created by a call once the scene is live.
    ReferenceAsLoaded(street, props);
    street.Initialize();
    street.CreateAgent("Cook", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false);

    for (const auto& [origin, name] : cases) {
        SCOPED_TRACE(name);
        const std::string n = name;
        const Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        ASSERT_TRUE(agent);
        // A borrowed agent belongs to the scene that borrowed it, not to the one that lent the
        // record.
        EXPECT_EQ(agent->GetScene(), &street);
        Scene::AgentInfo* record = street.FindAgentInfo(Symbol(name));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mpAgent.get(), agent.get());
        EXPECT_EQ(record->mhReferenceScene.GetObject(), origin == eReferenced ? &props : nullptr);
        EXPECT_EQ(agent->mbReferenced, origin == eReferenced);

        // For Guard the scene set is named "Guard:Street.scene" Scene Properties, with the quotes
        // as part of the name. The runtime and transient sets follow the same pattern, but the
        // agent set repeats the agent's name in place of the scene's.
        EXPECT_EQ(street.GetAgentScenePropsName(name).ToStdString(), "\"" + n + ":Street.scene\" Scene Properties");
        const std::string runtimeName = "\"" + n + ":Street.scene\" Runtime Properties";
        EXPECT_EQ(street.GetAgentRuntimePropsName(name).ToStdString(), runtimeName);
        EXPECT_EQ(Cache().FindObject(runtimeName), agent->GetRuntimeProps().GetHandleObjectInfo());
        EXPECT_EQ(record->mhAgentRuntimeProps.GetHandleObjectInfo(), agent->GetRuntimeProps().GetHandleObjectInfo());
        EXPECT_EQ(agent->GetTransientProps().GetHandleObjectInfo()->mObjectName.ToStdString(),
                  "\"" + n + ":Street.scene\" transient Properties");
        EXPECT_EQ(Cache().FindObject("\"" + n + ":" + n + "\" Agent Properties"),
                  agent->GetAgentProps().GetHandleObjectInfo());

        PropertySet* agentSet = agent->GetAgentProps().GetObject();
        PropertySet* runtime = agent->GetRuntimeProps().GetObject();
        ASSERT_NE(runtime, nullptr);
        // Each of the next three checks compares the whole parent list, so a second parent at any
        // link of the chain fails as well.
        EXPECT_EQ(Parents(*agentSet), (std::vector<PropertySet*>{&agent->mAgentTransientProps}));
        EXPECT_EQ(Parents(agent->mAgentTransientProps), (std::vector<PropertySet*>{runtime}));
        EXPECT_EQ(Parents(*runtime), (std::vector<PropertySet*>{&record->mAgentSceneProps}));
        // The redirect goes straight to the runtime set and passes over the transient set,
        // although that one is the direct parent.
        EXPECT_EQ(agentSet->GetRedirectTarget(), runtime);
        EXPECT_TRUE(runtime->IsRunTime());
        EXPECT_TRUE(record->mAgentSceneProps.mPropertyFlags.Test(Scene::kRecordSceneSet));
        // A borrowed agent's scene set is still this scene's record: the
        // referenced scene never made an agent from its own record.
        EXPECT_EQ(agent->GetSceneProperties().GetObject(), &record->mAgentSceneProps);
        if (origin == eReferenced) {
            // The lending record is the only parent of the borrowing one. Its set does not carry
            // the scene-set flag, which the record of the live agent does.
            PropertySet& below = props.FindAgentInfo(Symbol(name))->mAgentSceneProps;
            EXPECT_FALSE(below.mPropertyFlags.Test(Scene::kRecordSceneSet));
            EXPECT_EQ(Parents(record->mAgentSceneProps), (std::vector<PropertySet*>{&below}));
        }
        // Set up before the creating call returned.
        EXPECT_FALSE(Agent::GetPendingList().Contains(agent.get()));
    }
}

TEST_F(SceneRecordsTest, ANewRecordHoldsTheDefaultsAndTheGivenStartValues)
{
    Scene& scene = NewScene("Yard.scene");
    Scene::AgentInfo* record = scene.AddAgentInfo("Crate", Handle<PropertySet>(), kGivenPosition, kGivenRotation, true);
    PropertySet& set = record->mAgentSceneProps;
    Vector3 position;
    Quaternion rotation;
    // The outputs start with values other than the expected ones, such as visible at false and the
    // attach agent at "x". A lookup that leaves its output alone is therefore noticed.
    bool visible = false, transient = false, attached = true;
    String attachAgent("x");
    Symbol attachNode("x");
    EXPECT_TRUE(set.GetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, 0));
    EXPECT_TRUE(set.GetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, rotation, 0));
    EXPECT_TRUE(set.GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 0));
    EXPECT_TRUE(set.GetKeyValue<bool>(AgentKeys::kSceneTransient, transient, 0));
    EXPECT_TRUE(set.GetKeyValue<bool>(AgentKeys::kSceneAttached, attached, 0));
    EXPECT_TRUE(set.GetKeyValue<String>(AgentKeys::kSceneAttachAgent, attachAgent, 0));
    EXPECT_TRUE(set.GetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, attachNode, 0));
    EXPECT_EQ(position, kGivenPosition);
    EXPECT_EQ(rotation, kGivenRotation);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(transient);
    EXPECT_FALSE(attached);
    EXPECT_TRUE(attachAgent.empty());
    EXPECT_EQ(attachNode, Symbol());
    // Seven keys are read above, so this shows that a new record holds no others.
    EXPECT_EQ(set.GetNumKeys(false), 7);
    EXPECT_EQ(record->mpAgent.get(), nullptr);
    EXPECT_EQ(RecordNames(scene), (Names{"Crate"}));
    // Adding a name that is there already answers the existing record, even though the transient
    // argument differs this time.
    EXPECT_EQ(scene.AddAgentInfo("Crate", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false), record);
}

// Tells whether the key can be read as a value of type T; the value itself is dropped. Every
// instance has the same signature, so the table in the next test can pair each key text with the
// type it must have.
template <class T>
bool HasKeyOfType(PropertySet& props, const char* text)
{
    T value{};
    return props.GetKeyValue<T>(Symbol(text), value, 0);
}

// Stored scenes name the record keys by these texts, misspelling included.
TEST_F(SceneRecordsTest, TheRecordKeysAnswerToTheTextsStoredScenesUse)
{
    Scene& scene = NewScene("Yard.scene");
    PropertySet& set =
        scene.AddAgentInfo("Crate", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false)->mAgentSceneProps;
    const std::pair<const char*, bool (*)(PropertySet&, const char*)> cases[] = {
        {"Scene: Start Position", &HasKeyOfType<Vector3>}, {"Scene: Start Quaterion", &HasKeyOfType<Quaternion>},
        {"Scene: Start Visibility", &HasKeyOfType<bool>},  {"Scene: Transient", &HasKeyOfType<bool>},
        {"Scene: Attached", &HasKeyOfType<bool>},          {"Scene: Attach Agent", &HasKeyOfType<String>},
        {"Scene: Attach Node", &HasKeyOfType<Symbol>},
    };
    // The Symbols are made from the literal texts and not taken from AgentKeys, so a changed
    // constant would show up here.
    for (const auto& [text, hasKey] : cases)
        EXPECT_TRUE(hasKey(set, text)) << text;
}

// A non-transient request leaves a record it finds as it is; a transient
// one writes its start values and parents over it.
TEST_F(SceneRecordsTest, OnlyATransientCreateOverwritesAFileRecord)
{
    struct Case {
        const char* mName;
        bool mbTransient;
        Vector3 mPosition;
        Quaternion mRotation;
    };
    // The position and rotation are those expected on the agent. Both cases pass the same given
    // values to CreateAgent, and only the transient flag decides whether these or the file's are
    // used.
    const Case cases[] = {
        {"non-transient keeps the file's start", false, kFilePosition, kFileRotation},
        {"transient overwrites it", true, kGivenPosition, kGivenRotation},
    };
    PropertySet& given = NewSet("given.prop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Scene& scene = NewScene(c.mbTransient ? "A.scene" : "B.scene");
        // The scene is made live before it has the record, so Barrel gets its agent from
        // CreateAgent and not from Initialize.
        scene.Initialize();
        Scene::AgentInfo* record = FileRecord(scene, "Barrel");
        const Ptr<Agent> agent =
            scene.CreateAgent("Barrel", given.GetHandle(), kGivenPosition, kGivenRotation, c.mbTransient);
        ASSERT_TRUE(agent);
        EXPECT_EQ(LocalPosition(*agent), c.mPosition);
        EXPECT_EQ(LocalRotation(*agent), c.mRotation);
        EXPECT_EQ(record->IsTransient(), c.mbTransient);
        // The transient create makes the given set the record's one parent. The other leaves the
        // file record without parents, although the same set was passed.
        EXPECT_EQ(Parents(record->mAgentSceneProps).size(), c.mbTransient ? 1u : 0u);
        // The agent is destroyed before the next case makes another Barrel in its own scene.
        Agent::DestroyAgent(record->mpAgent);
    }
}

TEST_F(SceneRecordsTest, ASetMarkedToInheritItsParentsGivesThoseInsteadOfItself)
{
    PropertySet& classA = NewSet("class_a.prop");
    PropertySet& classB = NewSet("class_b.prop");
    PropertySet& bundle = NewSet("bundle.prop");
    bundle.AddParent(classA.GetHandle(), false);
    bundle.AddParent(classB.GetHandle(), false);
    Scene& scene = NewScene("Yard.scene");

    // Without the flag the set itself becomes the parent, and its own two parents are reached
    // through it.
    Scene::AgentInfo* plain = scene.AddAgent("Plain", bundle.GetHandle());
    EXPECT_EQ(Parents(plain->mAgentSceneProps), (std::vector<PropertySet*>{&bundle}));

    // With the flag on, the set is passed over: the record gets class_a and class_b directly, and
    // keys held by the bundle itself are not inherited.
    bundle.mPropertyFlags.Set(Scene::kInheritParentsOnly, true);
    Scene::AgentInfo* marked = scene.AddAgent("Marked", bundle.GetHandle());
    std::vector<PropertySet*> parents = Parents(marked->mAgentSceneProps);
    // Both lists are sorted by address, so the check does not depend on the order in which the
    // parents were added.
    std::sort(parents.begin(), parents.end());
    std::vector<PropertySet*> expected{&classA, &classB};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parents, expected);

    // Setting the parents again replaces them all.
    scene.SetAgentSceneParents(marked, classA.GetHandle());
    EXPECT_EQ(Parents(marked->mAgentSceneProps), (std::vector<PropertySet*>{&classA}));
    // An empty handle leaves the record with no parents at all; the old ones are not kept.
    scene.SetAgentSceneParents(marked, Handle<PropertySet>());
    EXPECT_TRUE(Parents(marked->mAgentSceneProps).empty());
}

TEST_F(SceneRecordsTest, CreatingANameTwiceAnswersTheSameAgentWithOneLine)
{
    Scene& scene = NewScene("Yard.scene");
    scene.Initialize();
    mCapture.Clear();
    const Ptr<Agent> first = scene.CreateAgent("Dog", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false);
    // The file's start values are passed this time. The agent keeps the given position of the
    // first call, which shows that a clash changes nothing on the live agent.
    const Ptr<Agent> second = scene.CreateAgent("Dog", Handle<PropertySet>(), kFilePosition, kFileRotation, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(LocalPosition(*first), kGivenPosition);
    // The set-up line comes from the first call and the clash line from the second, so the second
    // call set nothing up.
    EXPECT_EQ(CapturedLines(), (Lines{{4, "", "Agent::SetupAgent: Setting up \"Dog\""},
                                      {0, "", "An agent named \"Dog\" already exists!"}}));
}

TEST_F(SceneRecordsTest, AnAgentMadeInAnInactiveSceneWarnsAndWaitsForItsScene)
{
    Scene& scene = NewScene("Yard.scene");
    mCapture.Clear();
    const Ptr<Agent> cat = scene.CreateAgent("Cat", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false);
    ASSERT_TRUE(cat);
    EXPECT_EQ(CapturedLines(), (Lines{{0, "",
                                       "WARNING! Agent 'Cat' was created in Scene 'Yard.scene', but the scene has not "
                                       "been initialized.  Please try not to create agents in uninitialized scenes"}}));
    // The agent exists but is not set up yet. It waits in the pending list until Initialize makes
    // the scene live, which then finishes this same agent and does not make a second one.
    EXPECT_TRUE(Agent::GetPendingList().Contains(cat.get()));
    scene.Initialize();
    EXPECT_FALSE(Agent::GetPendingList().Contains(cat.get()));
    EXPECT_EQ(scene.FindAgentInfo(Symbol("Cat"))->mpAgent.get(), cat.get());
}

// Saved games leave out the runtime sets of transient agents and of every
// agent of a scene excluded from them.
TEST_F(SceneRecordsTest, RuntimeSetsLeftOutOfSavedGamesCarryTheirFlag)
{
    struct Case {
        bool mbExcludedScene;
        bool mbTransient;
        bool mbNotSaved;
    };
    // The flag is the logical or of the two columns before it: one reason to leave the set out is
    // enough.
    const Case cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // The index gives every case its own scene, from Room0.scene to Room3.scene.
        const std::string sceneName = "Room" + std::to_string(index++) + ".scene";
        Scene& scene = NewScene(sceneName.c_str());
        // Set before the agent is made, because the flag is checked on the runtime set that
        // CreateAgent leaves behind.
        scene.SetExcludeFromSaveGames(c.mbExcludedScene);
        scene.Initialize();
        const Ptr<Agent> agent =
            scene.CreateAgent("Chair", Handle<PropertySet>(), kGivenPosition, kGivenRotation, c.mbTransient);
        ASSERT_TRUE(agent);
        EXPECT_EQ(agent->GetRuntimeProps()->mPropertyFlags.Test(Scene::kNotSaved), c.mbNotSaved);
        Agent::DestroyAgent(scene.FindAgentInfo(Symbol("Chair"))->mpAgent);
    }
}

TEST_F(SceneRecordsTest, ALoadedRuntimeSetIsKeptWithItsValues)
{
    Scene& scene = NewScene("Yard.scene");
    // This is the name that the scene gives the runtime set of an agent Well in Yard.scene, so the
    // set stands for one that came with a saved game.
    PropertySet& saved = NewSet("\"Well:Yard.scene\" Runtime Properties");
    saved.SetKeyValue<float>(Symbol("Water"), 5.0f, true);
    Scene::AgentInfo* record = FileRecord(scene, "Well");
    // The record points to the set before Initialize runs. The agent must take this set over, with
    // its Water value, and not get an empty one.
    record->mhAgentRuntimeProps = saved.GetHandle();
    scene.Initialize();
    ASSERT_TRUE(record->mpAgent);
    EXPECT_EQ(record->mpAgent->GetRuntimeProps().GetObject(), &saved);
    EXPECT_EQ(ValueOf(*record->mpAgent, "Water"), 5.0f);
    // The position comes through the runtime set from the record.
    EXPECT_EQ(LocalPosition(*record->mpAgent), kFilePosition);
}

// S references F, F references G: an agent of a name all three hold reads
// S's record first, then F's, then G's.
TEST_F(SceneRecordsTest, ABorrowedAgentReadsEachLevelOfTheReferencesInTurn)
{
    Scene& g = NewScene("G.scene");
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    PropertySet& atG = FileRecord(g, "Lamp")->mAgentSceneProps;
    PropertySet& atF = FileRecord(f, "Lamp")->mAgentSceneProps;
    PropertySet& atS = FileRecord(s, "Lamp")->mAgentSceneProps;
    // A is held by G alone, B by G and F, and C by all three. The nearest level that has a key
    // wins, so the agent reads 3 for A, 2 for B and 1 for C.
    for (const char* key : {"A", "B", "C"})
        atG.SetKeyValue<float>(Symbol(key), 3.0f, true);
    for (const char* key : {"B", "C"})
        atF.SetKeyValue<float>(Symbol(key), 2.0f, true);
    atS.SetKeyValue<float>(Symbol("C"), 1.0f, true);
    // Only G's start position is not hidden by the levels above.
    atS.RemoveKey(AgentKeys::kSceneStartPosition);
    atF.RemoveKey(AgentKeys::kSceneStartPosition);
    atG.SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, kGivenPosition, true);
    // The references are added from the bottom up: F already refers to G when S takes F in, so S
    // can reach both levels.
    f.AddReferenceScene(g.GetHandle());
    s.AddReferenceScene(f.GetHandle());
    s.Initialize();

    const Ptr<Agent> lamp = s.FindAgentInfo(Symbol("Lamp"))->mpAgent;
    ASSERT_TRUE(lamp);
    EXPECT_EQ(ValueOf(*lamp, "C"), 1.0f);
    EXPECT_EQ(ValueOf(*lamp, "B"), 2.0f);
    EXPECT_EQ(ValueOf(*lamp, "A"), 3.0f);
    EXPECT_EQ(LocalPosition(*lamp), kGivenPosition);
    // Each record names just the next level, so S points to F and not to G, although some of the
    // agent's values come from G.
    EXPECT_EQ(s.FindAgentInfo(Symbol("Lamp"))->mhReferenceScene.GetObject(), &f);
    EXPECT_EQ(f.FindAgentInfo(Symbol("Lamp"))->mhReferenceScene.GetObject(), &g);
    EXPECT_EQ(Parents(atS), (std::vector<PropertySet*>{&atF}));
    EXPECT_EQ(Parents(atF), (std::vector<PropertySet*>{&atG}));

    // Taking the links off leaves each record its own keys.
    s.UnlinkAllReferenceParents();
    EXPECT_TRUE(Parents(atS).empty());
    EXPECT_TRUE(Parents(atF).empty());
}

TEST_F(SceneRecordsTest, ABorrowedNameWithALiveAgentHereIsSkippedWithTwoLines)
{
    Scene& props = NewScene("Props.scene");
    FileRecord(props, "Lamp");
    FileRecord(props, "Chest");
    Scene& street = NewScene("Street.scene");
    street.Initialize();
    // Street has a live Lamp of its own before the reference is added, so the borrowed Lamp
    // clashes while Chest does not.
    const Ptr<Agent> own = street.CreateAgent("Lamp", Handle<PropertySet>(), kGivenPosition, kGivenRotation, false);
    mCapture.Clear();
    street.AddReferenceScene(props.GetHandle());
    EXPECT_EQ(street.FindAgentInfo(Symbol("Lamp"))->mpAgent.get(), own.get());
    EXPECT_FALSE(own->mbReferenced);
    // The clash skips one name only. The walk goes on, and Chest is borrowed and put behind the
    // existing record.
    EXPECT_TRUE(street.FindAgentInfo(Symbol("Chest"))->mpAgent);
    EXPECT_EQ(RecordNames(street), (Names{"Lamp", "Chest"}));
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", "Scene::CreateReferencedAgents: An agent named \"Lamp\" already exists"},
                                      {0, "", "Scene::CreateReferencedAgents: Can't create referenced agent."}}));
}

// Every reference is walked again when one is added, so the agents already
// borrowed are reported as live and stay as they are; a name the new
// reference shares with an earlier one now draws from the new one.
TEST_F(SceneRecordsTest, ASecondReferenceReportsTheAgentsBorrowedAlreadyAndKeepsThem)
{
    Scene& props = NewScene("Props.scene");
    FileRecord(props, "Lamp");
    FileRecord(props, "Chest");
    Scene& park = NewScene("Park.scene");
    FileRecord(park, "Bench");
    FileRecord(park, "Lamp");
    Scene& street = NewScene("Street.scene");
    street.Initialize();
    street.AddReferenceScene(props.GetHandle());
    const Ptr<Agent> lamp = street.FindAgentInfo(Symbol("Lamp"))->mpAgent;
    const Ptr<Agent> chest = street.FindAgentInfo(Symbol("Chest"))->mpAgent;
    ASSERT_TRUE(lamp && chest);
    mCapture.Clear();

    // The walk covers props first and then park. Lamp and Chest are live by now, so of all the
    // names only Bench gets a new agent.
    street.AddReferenceScene(park.GetHandle());
    EXPECT_EQ(street.FindAgentInfo(Symbol("Lamp"))->mpAgent.get(), lamp.get());
    EXPECT_EQ(street.FindAgentInfo(Symbol("Chest"))->mpAgent.get(), chest.get());
    EXPECT_EQ(street.FindAgentInfo(Symbol("Chest"))->mhReferenceScene.GetObject(), &props);
    // The record of Lamp now names park as its source, while its agent is still the one made from
    // props.
    EXPECT_EQ(street.FindAgentInfo(Symbol("Lamp"))->mhReferenceScene.GetObject(), &park);
    Scene::AgentInfo* bench = street.FindAgentInfo(Symbol("Bench"));
    ASSERT_NE(bench, nullptr);
    ASSERT_TRUE(bench->mpAgent);
    EXPECT_TRUE(bench->mpAgent->mbReferenced);
    EXPECT_EQ(RecordNames(street), (Names{"Lamp", "Chest", "Bench"}));
    const Line cant{0, "", "Scene::CreateReferencedAgents: Can't create referenced agent."};
    // Two lines for each clash, in the order of the walk: Lamp and Chest from props, then Lamp
    // from park. Bench is new and is not reported, which makes six lines.
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", "Scene::CreateReferencedAgents: An agent named \"Lamp\" already exists"},
                                      cant,
                                      {0, "", "Scene::CreateReferencedAgents: An agent named \"Chest\" already exists"},
                                      cant,
                                      {0, "", "Scene::CreateReferencedAgents: An agent named \"Lamp\" already exists"},
                                      cant}));
}

// Loaded data may hold references that run in a circle; the walks over
// them stop there instead of running forever.
TEST_F(SceneRecordsTest, BorrowingStopsWhereTheReferencesRunInACircle)
{
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    FileRecord(f, "Lamp")->mAgentSceneProps.SetKeyValue<float>(Symbol("A"), 3.0f, true);
    FileRecord(s, "Lamp");
    // The references are put in as loaded data would hold them: S refers to F and F back to S.
    ReferenceAsLoaded(s, f);
    ReferenceAsLoaded(f, s);
    // Called directly, without initializing S, so the test covers the walk over the references
    // alone.
    s.CreateReferencedAgents();
    const Ptr<Agent> lamp = s.FindAgentInfo(Symbol("Lamp"))->mpAgent;
    ASSERT_TRUE(lamp);
    EXPECT_EQ(ValueOf(*lamp, "A"), 3.0f);
    bool reported = false;
    // A result of 0 from find means that the text begins with the prefix. One such line at level 0
    // is enough, whatever the rest of it says.
    for (const Line& line : CapturedLines())
        reported |= line.level == 0 && line.text.find("Scene::CreateReferencedAgents") == 0;
    EXPECT_TRUE(reported);
    // The unlinking walks the same circle, so it has to stop by itself as well.
    s.UnlinkAllReferenceParents();
    EXPECT_TRUE(Parents(s.FindAgentInfo(Symbol("Lamp"))->mAgentSceneProps).empty());
    // The references hold locks on each other; let them go.
    s.mReferencedScenes.Clear();
    f.mReferencedScenes.Clear();
}

TEST_F(SceneRecordsTest, LookupsAnswerByTheNameSymbol)
{
    Scene& scene = NewScene("Yard.scene");
    FileRecord(scene, "Yard.scene");
    FileRecord(scene, "Tree");
    // The record with the scene's name is there, but it has no agent until Initialize.
    EXPECT_FALSE(scene.GetSceneAgent());
    scene.Initialize();
    EXPECT_EQ(scene.GetSceneAgent().get(), scene.FindAgentInfo(Symbol("Yard.scene"))->mpAgent.get());
    EXPECT_TRUE(scene.GetSceneAgent());

    Scene::AgentInfo* tree = scene.FindAgentInfo(Symbol("Tree"));
    EXPECT_EQ(scene.GetAgentSceneProps("Tree").GetObject(), &tree->mAgentSceneProps);
    // Two calls must answer the same cache record; a new one for each call would break comparisons
    // between handles.
    EXPECT_EQ(scene.GetAgentSceneProps("Tree").GetHandleObjectInfo(),
              scene.GetAgentSceneProps("Tree").GetHandleObjectInfo());
    EXPECT_EQ(scene.GetAgentRuntimeProps("Tree").GetHandleObjectInfo(),
              tree->mhAgentRuntimeProps.GetHandleObjectInfo());
    // Name Symbols do not tell letter case apart.
    EXPECT_EQ(scene.GetAgentSceneProps("TREE").GetObject(), &tree->mAgentSceneProps);
    // A name without a record gives an empty handle, and the lookup does not add a record for it.
    EXPECT_FALSE(scene.GetAgentSceneProps("Trees").GetHandleObjectInfo());
    EXPECT_FALSE(scene.GetAgentRuntimeProps("Bush").GetHandleObjectInfo());

    // Cameras of the records' agents; the scene agent has none.
    Set<Ptr<Camera>> cameras;
    scene.GetCameras(cameras);
    EXPECT_TRUE(cameras.empty());
    // The camera is attached to the node of Tree's agent as object data, which is where GetCameras
    // finds it.
    auto* camera = new scene_test::FakeCamera(tree->mpAgent.get());
    tree->mpAgent->GetNode()->AddObjData<Camera>(Symbol(), camera);
    scene.GetCameras(cameras);
    EXPECT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras.count(Ptr<Camera>(camera)), 1u);

    Set<String> names;
    names.insert(String("Other"));
    scene.GetAgentNames(names);
    // The names are added to what the set already holds: Other, Yard.scene and Tree make three.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(String("Tree")), 1u);
}

TEST_F(SceneRecordsTest, RecordOrderOperationsMoveOneRecord)
{
    struct Case {
        const char* mName;
        std::function<void(Scene&)> mOperation;
        Names mOrder;
    };
    // The move operations take an agent and not a name, so this looks the agent up in the scene of
    // the running case.
    auto agentOf = [](Scene& scene, const char* name) { return scene.FindAgentInfo(Symbol(name))->mpAgent; };
    // Every case starts from A, B, C, D. Up and down swap a record with its neighbour and do
    // nothing at the ends. InsertAgent compares names with their letter case, so "b" does not
    // match B, unlike the lookups by Symbol.
    const Case cases[] = {
        {"insert before", [](Scene& s) { s.InsertAgent("D", "B"); }, {"A", "D", "B", "C"}},
        {"insert before a missing name", [](Scene& s) { s.InsertAgent("D", "X"); }, {"A", "B", "C", "D"}},
        {"insert a missing name", [](Scene& s) { s.InsertAgent("X", "B"); }, {"A", "B", "C", "D"}},
        {"insert names exactly", [](Scene& s) { s.InsertAgent("D", "b"); }, {"A", "B", "C", "D"}},
        {"insert before itself", [](Scene& s) { s.InsertAgent("B", "B"); }, {"A", "B", "C", "D"}},
        {"to front", [&](Scene& s) { s.MoveAgentToFront(agentOf(s, "C")); }, {"C", "A", "B", "D"}},
        {"to back", [&](Scene& s) { s.MoveAgentToBack(agentOf(s, "A")); }, {"B", "C", "D", "A"}},
        {"up", [&](Scene& s) { s.MoveAgentUp(agentOf(s, "C")); }, {"A", "C", "B", "D"}},
        {"up at the head", [&](Scene& s) { s.MoveAgentUp(agentOf(s, "A")); }, {"A", "B", "C", "D"}},
        {"down", [&](Scene& s) { s.MoveAgentDown(agentOf(s, "B")); }, {"A", "C", "B", "D"}},
        {"down at the tail", [&](Scene& s) { s.MoveAgentDown(agentOf(s, "D")); }, {"A", "B", "C", "D"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::string sceneName = "Order" + std::to_string(index++) + ".scene";
        Scene& scene = NewScene(sceneName.c_str());
        // The records get their agents directly, since the scene is never initialized and the
        // moves need an agent to work on.
        for (const char* name : {"A", "B", "C", "D"})
            scene.CreateAgentFromInfo(FileRecord(scene, name));
        c.mOperation(scene);
        EXPECT_EQ(RecordNames(scene), c.mOrder);
        // Finds all four records again, so a move that lost one or broke the lookup is caught.
        for (const char* name : {"A", "B", "C", "D"})
            EXPECT_NE(scene.FindAgentInfo(Symbol(name)), nullptr);
    }
}

// Two open scenes may each hold a live agent of one name (a scene whose
// agents another scene references, open beside it): each agent keeps its
// own agent set, whichever is made or destroyed second.
TEST_F(SceneRecordsTest, SameNamedAgentsOfTwoOpenScenesKeepTheirOwnSets)
{
    Scene& hall = NewScene("Hall.scene");
    // The same key has a different value in each scene, so the value an agent reads tells which
    // record its chain ends in.
    FileRecord(hall, "Guard")->mAgentSceneProps.SetKeyValue<float>(Symbol("Weight"), 1.0f, true);
    Scene& yard = NewScene("Yard.scene");
    FileRecord(yard, "Guard")->mAgentSceneProps.SetKeyValue<float>(Symbol("Weight"), 2.0f, true);
    hall.Initialize();
    const Ptr<Agent> first = hall.FindAgentInfo(Symbol("Guard"))->mpAgent;
    ASSERT_TRUE(first);
    PropertySet* firstSet = first->GetAgentProps().GetObject();
    // Speed is written to the first agent's own set only. If the second agent shared that set, it
    // would read 3 further down.
    first->GetAgentProps()->SetKeyValue<float>(Symbol("Speed"), 3.0f, true);

    yard.Initialize();
    const Ptr<Agent> second = yard.FindAgentInfo(Symbol("Guard"))->mpAgent;
    ASSERT_TRUE(second);
    ASSERT_NE(second.get(), first.get());
    EXPECT_NE(second->GetAgentProps().GetObject(), firstSet);
    // The first agent's set is as it was: parents, keys and callbacks.
    EXPECT_EQ(first->GetAgentProps().GetObject(), firstSet);
    EXPECT_EQ(Parents(*firstSet), (std::vector<PropertySet*>{&first->mAgentTransientProps}));
    EXPECT_EQ(ValueOf(*first, "Weight"), 1.0f);
    EXPECT_EQ(ValueOf(*first, "Speed"), 3.0f);
    EXPECT_EQ(ValueOf(*second, "Weight"), 2.0f);
    // Nothing in the second agent's chain holds Speed, and -1 is what ValueOf answers then.
    EXPECT_EQ(ValueOf(*second, "Speed"), -1.0f);
    // The change is reported when the pending callbacks run, not at the write itself. Only the
    // first agent may hide: a set shared by both would hide the second one too.
    first->GetAgentProps()->SetKeyValue<bool>(AgentKeys::kRuntimeVisible, false, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(first->mbHidden);
    EXPECT_FALSE(second->mbHidden);

    // Destroying the second leaves the first's set alone.
    yard.Shutdown();
    EXPECT_EQ(first->GetAgentProps().GetObject(), firstSet);
    EXPECT_EQ(Parents(*firstSet), (std::vector<PropertySet*>{&first->mAgentTransientProps}));
    EXPECT_EQ(ValueOf(*first, "Weight"), 1.0f);
    // Showing the agent again proves that its callback on the set survived the shutdown of the
    // other scene, and not just the keys and parents.
    first->GetAgentProps()->SetKeyValue<bool>(AgentKeys::kRuntimeVisible, true, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(first->mbHidden);
}

} // namespace
