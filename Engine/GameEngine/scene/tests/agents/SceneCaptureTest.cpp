/*
 * Checks how a scene writes a live agent's transform, attachment and visibility into its record,
 * and how it puts them back. Most tests share a room with a table and a cup: they capture or edit
 * the cup's scene set, move the cup, restore it and compare. The flag word picks the parts to
 * handle, and further bits redirect the work to the set of a referenced scene. The remaining tests
 * cover what builds on those records: renaming, capturing or restoring all agents, resetting and
 * dumping.
 */
#include "scene/tests/SceneRecordsTestSupport.h"

using scene_test::FakeUpperModules;
using scene_test::kFilePosition;
using scene_test::kFileRotation;
using scene_test::kGivenPosition;
using scene_test::kGivenRotation;
using scene_test::Lines;
using scene_test::SceneRecordsTest;
using Names = std::vector<std::string>;

namespace {

// The moved pose has to differ from the file and given poses, or a restore that did nothing would
// pass. The rotation is of unit length.
const Vector3 kMovedPosition(-4.0f, 0.5f, 6.0f);
const Quaternion kMovedRotation(0.0f, 0.0f, 1.0f, 0.0f);

// A live scene with a table ("Table") that a cup ("Cup") can stand on.
class SceneCaptureTest : public SceneRecordsTest {
protected:
    void SetUp() override
    {
        SceneRecordsTest::SetUp();
        mpRoom = &NewScene("Room.scene");
        mpRoom->Initialize();
        // The table is created before the cup, and tests that compare record names or dump lines
        // rely on that order.
        mTable = Create("Table");
        mCup = Create("Cup");
        // Drops the lines logged during the setup, so that a test can compare the captured lines
        // from an empty start.
        mCapture.Clear();
    }

    // The pose given here is also what the new record holds as its start, so a restore without an
    // earlier capture leads back to it.
    Ptr<Agent> Create(const char* name)
    {
        return mpRoom->CreateAgent(name, Handle<PropertySet>(), kFilePosition, kFileRotation, false);
    }

    // The lookup result is used unchecked, so the room must already have a record of that name.
    PropertySet& SceneSet(const char* name) { return mpRoom->FindAgentInfo(Symbol(name))->mAgentSceneProps; }

    // A missing key fails the test but does not stop it, and the caller then gets a
    // value-initialized T. EXPECT is needed here because the ASSERT macros cannot be used in a
    // function that returns a value.
    template <class T>
    static T Local(PropertySet& set, Symbol key)
    {
        T value{};
        EXPECT_TRUE(set.GetKeyValue<T>(key, value, 0));
        return value;
    }

    // The cup's state in one value, to compare before and after.
    struct State {
        Vector3 mPosition;
        Quaternion mRotation;
        // Compared by address. The position and rotation are local to this node, so they describe
        // the same pose only under the same parent.
        Node* mpParent;
        bool mbHidden;
        bool operator==(const State&) const = default;
    };
    State CupState() const
    {
        return {LocalPosition(*mCup), LocalRotation(*mCup), mCup->GetNode()->GetParent(), mCup->IsHidden()};
    }

    // Changes each part of State when the cup is attached beforehand. Detaching comes first so
    // that the new transform is set on a node without a parent, and the hidden flag is flipped
    // rather than set so that it differs from whatever it was.
    void MoveCupAway()
    {
        mCup->GetNode()->DetachFromParent(false);
        mCup->GetNode()->SetLocalPosition(kMovedPosition);
        mCup->GetNode()->SetLocalRotation(kMovedRotation);
        mCup->SetHidden(!mCup->IsHidden());
    }

    // Points at the scene that NewScene handed out; the fixture does not delete it.
    Scene* mpRoom = nullptr;
    Ptr<Agent> mTable;
    Ptr<Agent> mCup;
};

TEST_F(SceneCaptureTest, ACapturedStateComesBackWithTheFullFlagWord)
{
    // The cup is attached before its transform is set, so the given values are relative to the
    // table and are the ones the capture should record.
    mCup->GetNode()->AttachToParent(mTable->GetNode(), false);
    mCup->GetNode()->SetLocalPosition(kGivenPosition);
    mCup->GetNode()->SetLocalRotation(kGivenRotation);
    mCup->SetHidden(true);
    const State captured = CupState();

    mpRoom->CaptureAgentInfo(mCup, Scene::kCaptureAll);
    PropertySet& set = SceneSet("Cup");
    EXPECT_EQ(Local<Vector3>(set, AgentKeys::kSceneStartPosition), kGivenPosition);
    EXPECT_EQ(Local<Quaternion>(set, AgentKeys::kSceneStartQuaterion), kGivenRotation);
    EXPECT_TRUE(Local<bool>(set, AgentKeys::kSceneAttached));
    EXPECT_EQ(Local<String>(set, AgentKeys::kSceneAttachAgent), String("Table"));
    // The cup hangs on the table's own node, which goes by the agent's name, so the agent key and
    // the node key both read "Table".
    EXPECT_EQ(Local<Symbol>(set, AgentKeys::kSceneAttachNode), Symbol("Table"));
    // The key stores visibility while the agent stores hiddenness, so a hidden cup is recorded as
    // false.
    EXPECT_FALSE(Local<bool>(set, AgentKeys::kSceneStartVisibility));

    MoveCupAway();
    // Guards the comparison below: unless the move really changed the state, an equal state after
    // the restore would prove nothing.
    ASSERT_NE(CupState(), captured);
    mpRoom->RestoreAgent(mCup, Scene::kCaptureAll);
    EXPECT_EQ(CupState(), captured);
    EXPECT_TRUE(CapturedLines().empty());
}

// Each flag restores its own part and leaves the other as it is.
TEST_F(SceneCaptureTest, EachRestoreFlagRestoresOnlyItsPart)
{
    struct Case {
        const char* mName;
        uint32_t mFlags;
        bool mbTransformBack;
        bool mbVisibilityBack;
    };
    // The last row sets a bit that belongs to neither part, so the restore must leave the cup as
    // moved.
    const Case cases[] = {
        {"visibility only", Scene::kCaptureVisibility, false, true},
        {"transform and attachment only", Scene::kCaptureTransform, true, false},
        {"both", Scene::kCaptureAll, true, true},
        {"neither", 0x4, false, false},
    };
    mCup->GetNode()->AttachToParent(mTable->GetNode(), false);
    mCup->GetNode()->SetLocalPosition(kGivenPosition);
    mpRoom->CaptureAgentInfo(mCup, Scene::kCaptureAll);
    const State captured = CupState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        MoveCupAway();
        const State moved = CupState();
        mpRoom->RestoreAgent(mCup, c.mFlags);
        const State now = CupState();
        // The expected values are put together from two snapshots. For "visibility only" the
        // transform and parent come from the moved state and the hidden flag from the captured
        // one. The parent goes with the transform because one flag covers both.
        const State& transformFrom = c.mbTransformBack ? captured : moved;
        EXPECT_EQ(now.mPosition, transformFrom.mPosition);
        EXPECT_EQ(now.mRotation, transformFrom.mRotation);
        EXPECT_EQ(now.mpParent, transformFrom.mpParent);
        EXPECT_EQ(now.mbHidden, (c.mbVisibilityBack ? captured : moved).mbHidden);
        // Back to the captured state for the next case.
        mpRoom->RestoreAgent(mCup, Scene::kCaptureAll);
    }
}

TEST_F(SceneCaptureTest, CapturingAnUnattachedAgentKeepsTheAttachNamesAndARestoreDetaches)
{
    PropertySet& set = SceneSet("Cup");
    // Names planted by hand. Capturing an unattached cup writes false to the attached key but must
    // leave both of these alone.
    set.SetKeyValue<String>(AgentKeys::kSceneAttachAgent, String("Shelf"), true);
    set.SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, Symbol("hook"), true);
    mpRoom->CaptureAgentInfo(mCup, Scene::kCaptureTransform);
    EXPECT_FALSE(Local<bool>(set, AgentKeys::kSceneAttached));
    EXPECT_EQ(Local<String>(set, AgentKeys::kSceneAttachAgent), String("Shelf"));
    EXPECT_EQ(Local<Symbol>(set, AgentKeys::kSceneAttachNode), Symbol("hook"));

    // Attached after the capture, so the recorded false has something to undo. The restore follows
    // the attached key and ignores the leftover "Shelf" and "hook".
    mCup->GetNode()->AttachToParent(mTable->GetNode(), true);
    mpRoom->RestoreAgent(mCup, Scene::kCaptureTransform);
    EXPECT_EQ(mCup->GetNode()->GetParent(), nullptr);
    EXPECT_EQ(LocalPosition(*mCup), kFilePosition);
}

TEST_F(SceneCaptureTest, ARecordedAttachmentThatNamesNothingLeavesTheAgentWhereItIs)
{
    // The first pair fails at the agent, since none is called "Nobody". The second finds the table
    // but no node of that name on it.
    const std::pair<const char*, const char*> cases[] = {
        {"Nobody", "Nobody"},
        {"Table", "no such node"},
    };
    PropertySet& set = SceneSet("Cup");
    set.SetKeyValue<bool>(AgentKeys::kSceneAttached, true, true);
    for (const auto& [agentName, nodeName] : cases) {
        SCOPED_TRACE(agentName);
        set.SetKeyValue<String>(AgentKeys::kSceneAttachAgent, String(agentName), true);
        set.SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, Symbol(nodeName), true);
        // Starts each round without a parent, so that a null parent after the restore reflects
        // this round's names.
        mCup->GetNode()->DetachFromParent(false);
        mpRoom->RestoreAgent(mCup, Scene::kCaptureTransform);
        EXPECT_EQ(mCup->GetNode()->GetParent(), nullptr);
    }
    // A target that cannot be found is passed over without a log line.
    EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(SceneCaptureTest, ACapturedValueBecomesTheRecordsOwnKey)
{
    PropertySet& shared = NewSet("cups.prop");
    shared.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, true, true);
    PropertySet& set = SceneSet("Cup");
    // With its own key removed, the record can see a start visibility only through the shared
    // parent. The parent already holds the value about to be captured, so this also covers a
    // capture that changes nothing visible.
    set.RemoveKey(AgentKeys::kSceneStartVisibility);
    set.AddParent(shared.GetHandle(), false);

    mpRoom->CaptureAgentInfo(mCup, Scene::kCaptureVisibility);
    EXPECT_TRUE(Local<bool>(set, AgentKeys::kSceneStartVisibility));
    // Turning the parent's value to false tells the two levels apart. The lookup still yields
    // true, which it could not do if the capture had left the value to the parent.
    shared.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, false, true);
    bool visible = false;
    EXPECT_TRUE(set.GetKeyValue<bool>(AgentKeys::kSceneStartVisibility, visible, 1));
    EXPECT_TRUE(visible);
}

// With a reference bit the capture writes the level below (the first
// parent of the record's set) and the restore reads the referenced record.
TEST_F(SceneCaptureTest, TheReferenceBitsCaptureAndRestoreTheLevelBelow)
{
    Scene& props = NewScene("Props.scene");
    // This set belongs to the record in the props scene. Once that scene is referenced, the room
    // has a record for the lamp too, with this set as the first parent.
    PropertySet& below = FileRecord(props, "Lamp", kGivenPosition)->mAgentSceneProps;
    mpRoom->AddReferenceScene(props.GetHandle());
    const Ptr<Agent> lamp = mpRoom->FindAgentInfo(Symbol("Lamp"))->mpAgent;
    ASSERT_TRUE(lamp);
    EXPECT_EQ(LocalPosition(*lamp), kGivenPosition);
    PropertySet& own = SceneSet("Lamp");

    lamp->GetNode()->SetLocalPosition(kMovedPosition);
    mpRoom->CaptureAgentInfo(lamp, Scene::kCaptureTransform | 0x10000000);
    // The capture lands in the set of the props scene, so it changes data outside the room, and
    // the room's own set gains no position key.
    EXPECT_EQ(Local<Vector3>(below, AgentKeys::kSceneStartPosition), kMovedPosition);
    EXPECT_FALSE(own.ExistKey(AgentKeys::kSceneStartPosition, false));

    // Each level gets a different position, so the lamp's place shows which one was read: the
    // given position with the bit, the file position without it.
    below.SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, kGivenPosition, true);
    own.SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, kFilePosition, true);
    mpRoom->RestoreAgent(lamp, Scene::kCaptureTransform | 0x80000000);
    EXPECT_EQ(LocalPosition(*lamp), kGivenPosition);
    mpRoom->RestoreAgent(lamp, Scene::kCaptureTransform);
    EXPECT_EQ(LocalPosition(*lamp), kFilePosition);

    // An agent of the room's own (no reference) restores from its runtime set.
    mCup->GetNode()->SetLocalPosition(kMovedPosition);
    mpRoom->RestoreAgent(mCup, Scene::kCaptureTransform | 0x80000000);
    EXPECT_EQ(LocalPosition(*mCup), kFilePosition);
}

TEST_F(SceneCaptureTest, AnAgentWithoutARecordHereIsLeftAlone)
{
    Scene& other = NewScene("Other.scene");
    other.Initialize();
    const Ptr<Agent> stranger =
        other.CreateAgent("Stranger", Handle<PropertySet>(), kFilePosition, kFileRotation, false);
    // Moving the stranger makes a mistake visible in either direction. A restore would pull it
    // back to the file position, and a capture would write the moved position into a record.
    stranger->GetNode()->SetLocalPosition(kMovedPosition);
    mpRoom->RestoreAgent(stranger, Scene::kCaptureAll);
    mpRoom->CaptureAgentInfo(stranger, Scene::kCaptureAll);
    // The rename hands the agent back as usual even though it changes nothing, so the return value
    // does not tell whether a rename took place.
    EXPECT_EQ(mpRoom->RenameAgent(stranger, "Visitor").get(), stranger.get());
    EXPECT_EQ(stranger->GetName(), String("Stranger"));
    EXPECT_EQ(LocalPosition(*stranger), kMovedPosition);
    EXPECT_EQ(mpRoom->FindAgentInfo(Symbol("Stranger")), nullptr);
    EXPECT_EQ(Local<Vector3>(other.FindAgentInfo(Symbol("Stranger"))->mAgentSceneProps, AgentKeys::kSceneStartPosition),
              kFilePosition);
}

TEST_F(SceneCaptureTest, ARenameCarriesTheSetsAndTheAttachedAgentsAlong)
{
    const Ptr<Agent> saucer = Create("Saucer");
    const Ptr<Agent> spoon = Create("Spoon");
    saucer->GetNode()->AttachToParent(mCup->GetNode(), false);
    // The capture stores "Cup" in the saucer's attach keys. The rename has to rewrite these stored
    // names, so they must exist before it.
    mpRoom->CaptureAgentInfo(saucer, Scene::kCaptureTransform);
    // An agent on a bone of the cup keeps its keys.
    FakeUpperModules upper;
    Node* handle = AddBone(*mCup, "handle", upper);
    spoon->GetNode()->AttachToParent(handle, false);
    mpRoom->CaptureAgentInfo(spoon, Scene::kCaptureTransform);
    // Kept to show that the runtime set found under the new name is the same object and not a
    // fresh one.
    HandleObjectInfo* runtime = mCup->GetRuntimeProps().GetHandleObjectInfo();

    EXPECT_EQ(mpRoom->RenameAgent(mCup, "Mug").get(), mCup.get());
    EXPECT_EQ(mCup->GetName(), String("Mug"));
    EXPECT_EQ(Agent::FindAgent(Symbol("Mug")).get(), mCup.get());
    EXPECT_FALSE(Agent::FindAgent(Symbol("Cup")));
    Scene::AgentInfo* record = mpRoom->FindAgentInfo(Symbol("Mug"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mAgentName, String("Mug"));
    EXPECT_EQ(mpRoom->FindAgentInfo(Symbol("Cup")), nullptr);
    EXPECT_EQ(record->mAgentSceneProps.GetHandle().GetHandleObjectInfo()->mObjectName,
              String("\"Mug:Room.scene\" Scene Properties"));
    EXPECT_EQ(Cache().FindObject("\"Mug:Room.scene\" Runtime Properties"), runtime);
    EXPECT_EQ(Cache().FindObject("\"Cup:Room.scene\" Runtime Properties"), nullptr);
    // The agent set and the transient set keep their names.
    EXPECT_EQ(Cache().FindObject("\"Cup:Cup\" Agent Properties"), mCup->GetAgentProps().GetHandleObjectInfo());

    PropertySet& saucerSet = SceneSet("Saucer");
    // The saucer sits on the cup's own node, so both its keys follow the new name. The spoon's
    // keys point at a bone and still say "Cup".
    EXPECT_EQ(Local<String>(saucerSet, AgentKeys::kSceneAttachAgent), String("Mug"));
    EXPECT_EQ(Local<Symbol>(saucerSet, AgentKeys::kSceneAttachNode), Symbol("Mug"));
    EXPECT_EQ(Local<String>(SceneSet("Spoon"), AgentKeys::kSceneAttachAgent), String("Cup"));

    // Detaching first makes the restore resolve the rewritten keys. Had they still said "Cup", no
    // agent would be found and the saucer would stay without a parent.
    saucer->GetNode()->DetachFromParent(false);
    mpRoom->RestoreAgent(saucer, Scene::kCaptureTransform);
    EXPECT_EQ(saucer->GetNode()->GetParent(), mCup->GetNode());
}

// The other record keeps its index entry and its sets; the renamed one
// drops out of the index and its sets keep their old names.
TEST_F(SceneCaptureTest, ARenameOntoANameInUseLeavesEverySetItsName)
{
    Scene::AgentInfo* table = mpRoom->FindAgentInfo(Symbol("Table"));
    // Both runtime sets are noted before the rename, so the checks below compare identity and not
    // merely that some set has the name.
    HandleObjectInfo* tableRuntime = mTable->GetRuntimeProps().GetHandleObjectInfo();
    HandleObjectInfo* cupRuntime = mCup->GetRuntimeProps().GetHandleObjectInfo();
    mpRoom->RenameAgent(mCup, "Table");
    EXPECT_EQ(mCup->GetName(), String("Table"));
    EXPECT_EQ(mpRoom->FindAgentInfo(Symbol("Table")), table);
    // Two agents are now called "Table", and the lookup by name still returns the first holder.
    EXPECT_EQ(Agent::FindAgent(Symbol("Table")).get(), mTable.get());
    EXPECT_EQ(Cache().FindObject("\"Table:Room.scene\" Runtime Properties"), tableRuntime);
    EXPECT_EQ(Cache().FindObject("\"Cup:Room.scene\" Runtime Properties"), cupRuntime);
}

TEST_F(SceneCaptureTest, SetAllAgentInitialCapturesAgentsAndDropsRecordsWithoutOne)
{
    // Neither "Ghost" nor "Echo" has a live agent, one being a file record and the other added by
    // name alone. Both are dropped, and the log reports them in the order they were added.
    FileRecord(*mpRoom, "Ghost");
    mpRoom->AddAgent("Echo", Handle<PropertySet>());
    mCup->GetNode()->SetLocalPosition(kMovedPosition);
    mpRoom->SetAllAgentInitial(Scene::kCaptureAll);
    EXPECT_EQ(RecordNames(*mpRoom), (Names{"Table", "Cup"}));
    EXPECT_EQ(Local<Vector3>(SceneSet("Cup"), AgentKeys::kSceneStartPosition), kMovedPosition);
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", "Scene::SetAllAgentInitial: Removed \"Ghost\""},
                                      {0, "", "Scene::SetAllAgentInitial: Removed \"Echo\""}}));
}

TEST_F(SceneCaptureTest, RestoringAllPutsEveryAgentBack)
{
    mTable->GetNode()->SetLocalPosition(kMovedPosition);
    mCup->GetNode()->SetLocalPosition(kMovedPosition);
    mCup->SetHidden(true);
    // No capture comes before this, so the values restored are those recorded when the agents were
    // created.
    mpRoom->RestoreAllAgents(Scene::kCaptureAll);
    EXPECT_EQ(LocalPosition(*mTable), kFilePosition);
    EXPECT_EQ(LocalPosition(*mCup), kFilePosition);
    EXPECT_FALSE(mCup->IsHidden());
}

TEST_F(SceneCaptureTest, AResetSetsTheAgentUpAgainAndRestoresIt)
{
    mCup->GetNode()->SetLocalPosition(kMovedPosition);
    mCup->SetHidden(true);
    mpRoom->ResetAgent(mCup);
    EXPECT_EQ(LocalPosition(*mCup), kFilePosition);
    EXPECT_FALSE(mCup->IsHidden());
    // The one logged line shows that the setup ran again. A plain restore logs nothing, as the
    // first test of this fixture checks.
    EXPECT_EQ(CapturedLines(), (Lines{{4, "", "Agent::SetupAgent: Setting up \"Cup\""}}));
}

TEST_F(SceneCaptureTest, TheDumpListsEachRecordWithItsParents)
{
    PropertySet& kind = NewSet("crockery.prop");
    // AddAgent makes a record but no agent, hence "does not exist in scene" for the jug. It is
    // also the one record here given a parent set; the table and the cup were created with empty
    // handles and so have no "Derived from" line.
    mpRoom->AddAgent("Jug", kind.GetHandle());
    mpRoom->DumpAgentInfo();
    const std::string bar = "==========================";
    // A bar opens each record's block and none closes the list.
    EXPECT_EQ(CapturedLines(), (Lines{{0, "", bar},
                                      {0, "", "Table"},
                                      {0, "", "exist in scene"},
                                      {0, "", bar},
                                      {0, "", "Cup"},
                                      {0, "", "exist in scene"},
                                      {0, "", bar},
                                      {0, "", "Jug"},
                                      {0, "", "does not exist in scene"},
                                      {0, "", "Derived from: crockery.prop"}}));
}

} // namespace
