/*
 * Checks how a screen point is turned into a picked Selectable, first as bare segment-against-box
 * arithmetic and then through live scenes. The fixture builds a scene whose camera stands at (0,
 * 0, -10), Box puts agents on its line of sight, and Picked casts at screen point (0, 0) and
 * answers with a name. The tests share one global list of selectables, whose order,
 * game-selectable entries first, decides how far an only-game pick walks. Keys meant to be read at
 * set-up are written before SetupPendingAgents runs; keys changed later go through SetKey and
 * reach the live module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/modules/Selectable.h"
#include "scene/tests/ModuleTestSupport.h"
#include "shell/seams/SceneSeam.h"

namespace scene_test {
namespace {

// One segment from mFrom to mTo against one box. mT is the expected fraction of the way along the
// segment and is compared only when mbHit is true, so the misses carry a plain 0.
struct SegmentCase {
    const char* mName;
    BoundingBox mBox;
    Vector3 mFrom;
    Vector3 mTo;
    bool mbHit;
    float mT;
};

TEST(SelectableSegmentTest, TheSegmentMeetsTheBoxByItsOutcodes)
{
    const BoundingBox unit(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    const BoundingBox huge(Vector3(-20000.0f, -20000.0f, -20000.0f), Vector3(20000.0f, 20000.0f, 20000.0f));
    // A hit from outside gives the entry point as a fraction: from z = -10 the near face at -0.5
    // is 9.5 units along a segment of 10000. A segment that ends inside the box gives 1 instead,
    // although the huge box is entered at z = -20000, two thirds of the way. The corner case
    // misses because at x = -0.5 the segment has already reached z = 1, past the face at 0.5.
    const SegmentCase cases[] = {
        {"along +Z from 10 units away", unit, {0, 0, -10}, {0, 0, 9990}, true, 9.5f / 10000.0f},
        {"along -X from the far side", unit, {10, 0, 0}, {-9990, 0, 0}, true, 9.5f / 10000.0f},
        {"from inside the box", unit, {0, 0, 0.25f}, {0, 0, 10000}, false, 0},
        {"starting on the surface counts as inside", unit, {0, 0, -0.5f}, {0, 0, 10000}, false, 0},
        {"the far end inside", huge, {0, 0, -30000}, {0, 0, -20000 + 5000}, true, 1.0f},
        {"both ends beyond the same face", unit, {0, 2, -10}, {0, 2, 9990}, false, 0},
        {"crossing two slabs but passing the corner", unit, {-10, 0, -8.5f}, {9990, 0, 9991.5f}, false, 0},
        {"grazing the top edge is a hit", unit, {0, 0.5f, -10}, {0, 0.5f, 9990}, true, 9.5f / 10000.0f},
        {"diagonal through the corner region", unit, {-10, 0, -10}, {9990, 0, 9990}, true, 9.5f / 10000.0f},
    };
    for (const SegmentCase& c : cases) {
        // A value no hit can give, so a hit that forgot to write t would fail the comparison
        // below.
        float t = -1.0f;
        EXPECT_EQ(Selectable::SegmentHitsBox(c.mBox, c.mFrom, c.mTo, t), c.mbHit) << c.mName;
        if (c.mbHit) {
            EXPECT_FLOAT_EQ(t, c.mT) << c.mName;
        }
    }
}

// Scenes with a camera agent at (0, 0, -10) looking along +Z, as the scene's
// active camera, and selectable agents placed in front of it.
class SelectableTest : public ModuleAgentTest {
protected:
    // The camera agent is named after the scene with " cam" added, which lets a test find it again
    // by name. Without a camera, mActiveCamera is left as Initialize left it.
    Scene& LiveScene(const char* name, int priority, bool withCamera = true)
    {
        Scene& scene = NewScene(name, priority);
        Ptr<Agent> camera;
        if (withCamera)
            camera = MakeModuleAgent(scene, std::string(name) + " cam", {AgentModules::eCamera});
        scene.Initialize();
        // The Camera module is looked up only after Initialize, once the agent has been set up.
        if (camera) {
            camera->GetNode()->SetLocalPosition(Vector3(0, 0, -10));
            scene.mActiveCamera = ModuleOf<Camera>(*camera);
        }
        return scene;
    }

    // A set-up selectable agent at z (the box takes the module's ±0.5).
    Agent& Box(Scene& scene, const char* name, float z, bool gameSelectable = true)
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eSelectable});
        // Written before the set-up below, so the module starts with this value and is linked at
        // the matching end of the list instead of being moved there later.
        agent->GetSceneProperties()->SetKeyValue(Symbol("Game Selectable"), gameSelectable, true);
        Agent::SetupPendingAgents();
        agent->GetNode()->SetLocalPosition(Vector3(0, 0, z));
        return *agent;
    }

    // Picks at screen point (0, 0) and turns the result into a name, so that a failed check prints
    // which agent was hit. "none" stands for a null result; no agent in these tests may take that
    // name.
    static std::string Picked(bool onlyGame = false, Scene* filter = nullptr)
    {
        Selectable* picked = Selectable::Pick(0, 0, onlyGame, filter);
        return picked ? picked->GetAgent()->GetName().ToStdString() : "none";
    }

    // Names from head to tail, the order in which a pick walks the entries.
    static std::vector<std::string> ListOrder()
    {
        std::vector<std::string> names;
        for (Selectable* s = Selectable::GetList().GetHead(); s; s = Selectable::List::Next(s))
            names.push_back(s->GetAgent()->GetName().ToStdString());
        return names;
    }
};

// At set-up an axis whose maximum lies below its minimum gets minimum + 0.001 as its new maximum.
// Here x (-1 to 1) is kept, y (2 to 1) becomes 2 to 2.001, and z (-3 to -3.0005) becomes -3 to
// -2.999.
TEST_F(SelectableTest, SetUpTakesTheKeysAndWidensAnInvertedBoxOnce)
{
    Scene& scene = LiveScene("A.scene", 0);
    Ptr<Agent> flat = MakeModuleAgent(scene, "Flat", {AgentModules::eSelectable});
    PropertySet* keys = flat->GetSceneProperties().GetObject();
    keys->SetKeyValue(Symbol("Extents Min"), Vector3(-1, 2, -3), true);
    keys->SetKeyValue(Symbol("Extents Max"), Vector3(1, 1, -3.0005f), true);
    Agent::SetupPendingAgents();
    Selectable* selectable = ModuleOf<Selectable>(*flat);
    ASSERT_NE(selectable, nullptr);
    EXPECT_EQ(selectable->mBoundingBox.mMin, Vector3(-1, 2, -3));
    EXPECT_FLOAT_EQ(selectable->mBoundingBox.mMax.x, 1.0f);
    EXPECT_FLOAT_EQ(selectable->mBoundingBox.mMax.y, 2.001f);
    EXPECT_FLOAT_EQ(selectable->mBoundingBox.mMax.z, -2.999f);

    // Later changes are stored as they come.
    SetKey(*flat, "Extents Max", Vector3(0, 0, -4));
    // This maximum is below the minimum in y and z (0 against 2, -4 against -3) and still stays as
    // given, since the widening belongs to set-up alone.
    EXPECT_EQ(selectable->mBoundingBox.mMax, Vector3(0, 0, -4));
    SetKey(*flat, "Extents Min", Vector3(-2, -2, -5));
    EXPECT_EQ(selectable->mBoundingBox.mMin, Vector3(-2, -2, -5));
}

// Game-selectable entries are linked at the head and the others at the tail. Fence, Door, Gate,
// Key therefore grow the list as Fence; Door Fence; Door Fence Gate; Key Door Fence Gate. A change
// of the key moves the entry to the head or tail by the same rule.
TEST_F(SelectableTest, GameSelectableEntriesStayAheadOfTheOthers)
{
    Scene& scene = LiveScene("A.scene", 0);
    Agent& fence = Box(scene, "Fence", 0, false);
    Agent& door = Box(scene, "Door", 0);
    Agent& gate = Box(scene, "Gate", 0, false);
    Agent& key = Box(scene, "Key", 0);
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Key", "Door", "Fence", "Gate"}));

    SetKey(door, "Game Selectable", true);
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Key", "Door", "Fence", "Gate"})) << "same value: no move";
    SetKey(door, "Game Selectable", false);
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Key", "Fence", "Gate", "Door"}));
    SetKey(gate, "Game Selectable", true);
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Gate", "Key", "Fence", "Door"}));
    (void)fence;
    (void)key;
}

// Scene priority is compared before distance. From the camera, Nearer is met after 4.5 units, Near
// after 9.5 and Far only after 29.5, yet Far wins because its scene has priority 2 against 1.
TEST_F(SelectableTest, TheHighestPriorityWinsThenTheNearest)
{
    Scene& low = LiveScene("Low.scene", 1);
    Scene& high = LiveScene("High.scene", 2);
    Box(low, "Near", 0);
    Box(low, "Nearer", -5);
    EXPECT_EQ(Picked(), "Nearer");
    Box(high, "Far", 20);
    EXPECT_EQ(Picked(), "Far") << "a hit in a scene of higher priority beats any nearer one";
    EXPECT_EQ(Picked(false, &low), "Nearer") << "the filter keeps to one scene";

    // A box holding the far end of the segment is hit at t = 1, behind
    // every nearer hit of its priority.
    Agent& sky = Box(high, "Sky", 9000);
    // At z = 9000 this box spans 8900 to 11000 in the world. Sky is also the newest
    // game-selectable entry and so heads the list, which shows that t and not list order settles a
    // tie in priority.
    sky.GetNode()->GetObjData<Selectable>(Symbol(), false)->mBoundingBox =
        BoundingBox(Vector3(-100, -100, -100), Vector3(100, 100, 2000));
    EXPECT_EQ(Picked(), "Far");
}

TEST_F(SelectableTest, HiddenAgentsAndScenesWithoutInputOrCameraAreNeverPicked)
{
    struct Case {
        const char* mName;
        // Takes away the one condition under test. The lambdas capture nothing, which is what lets
        // them convert to a plain function pointer.
        void (*mBreak)(Scene& scene, Agent& agent);
    };
    const Case cases[] = {
        {"a hidden agent", [](Scene&, Agent& agent) { agent.mbHidden = true; }},
        {"a hidden scene", [](Scene& scene, Agent&) { scene.SetHidden(true); }},
        {"a scene that takes no input", [](Scene& scene, Agent&) { scene.mbInputEnabled = false; }},
        {"a scene without a camera", [](Scene& scene, Agent&) { scene.mActiveCamera = nullptr; }},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "S" + std::to_string(index++) + ".scene";
        Scene& scene = LiveScene(name.c_str(), 5);
        Agent& agent = Box(scene, (name + " box").c_str(), 0);
        // The box has to be pickable before it is broken; otherwise a "none" afterwards would
        // prove nothing.
        ASSERT_EQ(Picked(false, &scene), agent.GetName().ToStdString()) << c.mName;
        c.mBreak(scene, agent);
        EXPECT_EQ(Picked(false, &scene), "none") << c.mName;
        EXPECT_EQ(Picked(), "none") << c.mName;
        // Empties the stage for the next case, so the unfiltered pick above sees just the current
        // scene's box.
        Scene::RemoveAll();
    }
}

// Pick passes over the selectable on the active camera's own agent, while HitTest asks one
// selectable directly and has no such exception.
TEST_F(SelectableTest, TheCameraOwnAgentIsSkippedByPickButNotByHitTest)
{
    Scene& scene = LiveScene("A.scene", 0);
    Agent& camera = *ModuleOf<Camera>(*Agent::FindAgent(Symbol("A.scene cam")))->GetAgent();
    Ptr<Agent> self(&camera);
    // The camera agent was set up without a selectable module, so one is made by hand, given its
    // agent and then added to the node's object data.
    Selectable* own = static_cast<Selectable*>(GetMetaClassDescription<Selectable>()->New());
    own->SetAgent(self);
    camera.GetNode()->AddObjData<Selectable>(Symbol(), own);
    own->mBoundingBox = BoundingBox(Vector3(-1, -1, 5), Vector3(1, 1, 6)); // in front of the camera
    EXPECT_EQ(Picked(), "none");
    EXPECT_TRUE(own->HitTest(0, 0));
    // Around the camera: no hit even for HitTest.
    own->mBoundingBox = BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    EXPECT_FALSE(own->HitTest(0, 0));
    (void)scene;
}

// A segment that starts inside a box does not hit it, so a room around the camera does not hide
// what stands in it. The room spans -50 to 50 and holds both the camera at z = -10 and the chair
// at z = 20.
TEST_F(SelectableTest, ACameraInsideABoxPicksTheBoxesBehindIt)
{
    Scene& scene = LiveScene("A.scene", 0);
    Agent& room = Box(scene, "Room", 0);
    ModuleOf<Selectable>(room)->mBoundingBox = BoundingBox(Vector3(-50, -50, -50), Vector3(50, 50, 50));
    Agent& chair = Box(scene, "Chair", 20);
    EXPECT_EQ(Picked(), "Chair");
    EXPECT_FALSE(ModuleOf<Selectable>(room)->HitTest(0, 0));
    EXPECT_TRUE(ModuleOf<Selectable>(chair)->HitTest(0, 0));
}

// An only-game pick relies on the list order: it stops at the first entry without the flag instead
// of searching the rest. Once Door loses its flag the list is Fence, Door, and the walk ends at
// once.
TEST_F(SelectableTest, OnlyGameSelectableStopsAtTheFirstOtherEntry)
{
    Scene& scene = LiveScene("A.scene", 0);
    Box(scene, "Fence", -5, false);
    Box(scene, "Door", 5);
    EXPECT_EQ(Picked(true), "Door") << "made after the fence, it is linked ahead of it";
    EXPECT_EQ(Picked(false), "Fence");
    SetKey(*Agent::FindAgent(Symbol("Door")), "Game Selectable", false);
    EXPECT_EQ(Picked(true), "none");
    EXPECT_EQ(Selectable::PickGameSelectable(0, 0), nullptr);

    // The walk ends at the first other entry: a flag raised behind the list's
    // back (so the entry stays at the tail) is never reached.
    Agent& late = Box(scene, "Late", -8);
    // Clearing the key moves Late from the head to the tail; writing the member directly
    // afterwards raises the flag without moving it back.
    SetKey(late, "Game Selectable", false);
    ModuleOf<Selectable>(late)->mbGameSelectable = true;
    EXPECT_EQ(ListOrder(), (std::vector<std::string>{"Fence", "Door", "Late"}));
    EXPECT_EQ(Picked(false), "Late");
    EXPECT_EQ(Picked(true), "none");
}

// The viewport origin is subtracted from the screen point, the result is cut to whole pixels, and
// the ray is then tested in the agent's own frame. FakeCamera records the pixel it was asked for
// in mLastScreen.
TEST_F(SelectableTest, TheRayIsCastThroughWholePixelsIntoTheAgentsFrame)
{
    Scene& scene = LiveScene("A.scene", 0);
    auto* camera = static_cast<FakeCamera*>(scene.mActiveCamera.get());
    camera->mViewportOrigin = Vector2(0.25f, 0.5f);
    camera->mPerPixel = 0.001f;
    // A thin box off to the side, turned so that it stands across the ray
    // only in its own frame.
    Agent& post = Box(scene, "Post", 0);
    ModuleOf<Selectable>(post)->mBoundingBox = BoundingBox(Vector3(-0.05f, -5, -0.05f), Vector3(0.05f, 5, 0.05f));
    post.GetNode()->SetLocalPosition(Vector3(0.1f, 0, 0));

    EXPECT_EQ(Picked(), "none");
    EXPECT_EQ(camera->mLastScreen, Vector2(0, 0)) << "(-0.25, -0.5) truncates toward zero";
    Selectable* picked = Selectable::Pick(10, 0, false, nullptr);
    // 10 - 0.25 is 9.75, which is cut to 9; rounding would give 10.
    EXPECT_EQ(camera->mLastScreen, Vector2(9, 0));
    EXPECT_EQ(picked, ModuleOf<Selectable>(post)) << "10 * 0.001 per pixel reaches x = 0.1 at z = 10";

    // Turned a quarter round Z, the box lies along X and the ray through the
    // origin meets it.
    post.GetNode()->SetLocalRotation(Quaternion(0, 0, 0.70710678f, 0.70710678f));
    // Back at the origin the turned box reaches 5 units each way along X and 0.05 along Y.
    post.GetNode()->SetLocalPosition(Vector3(0, 0, 0));
    EXPECT_EQ(Picked(), "Post");
}

// The seam deals in agents where Selectable deals in modules: a pick gives the agent that owns the
// hit selectable, and a hit test on an agent without one is false.
TEST_F(SelectableTest, TheShellPicksAndHitTestsThroughItsSeam)
{
    ScopedSceneSeams seams;
    Scene& scene = LiveScene("A.scene", 0);
    Agent& door = Box(scene, "Door", 0);
    Ptr<Agent> rock = MakeModuleAgent(scene, "Rock", {});
    Agent::SetupPendingAgents();
    EXPECT_EQ(SceneSeam::Get().SelectablePick(0, 0, true, nullptr), &door);
    EXPECT_EQ(SceneSeam::Get().SelectablePick(0, 0, true, &scene), &door);
    EXPECT_TRUE(SceneSeam::Get().SelectableHitTest(&door, 0, 0));
    EXPECT_FALSE(SceneSeam::Get().SelectableHitTest(rock.get(), 0, 0)) << "no selectable";

    // A destroyed agent's selectable leaves the list.
    Ptr<Agent> doomed(&door);
    Agent::DestroyAgent(doomed);
    EXPECT_EQ(SceneSeam::Get().SelectablePick(0, 0, false, nullptr), nullptr);
    EXPECT_EQ(Selectable::FindForAgent(rock.get()), nullptr);
}

} // namespace
} // namespace scene_test
