/*
 * Covers the cursors' state away from the screen: looks taken from property sets, positions,
 * following the mouse devices, rollovers and what is released when. A stub window supplies devices
 * and records requested moves, while the fixture's seam log records script calls, so both effects
 * are checked as plain strings. Many calls go through the input seam and are read back from the
 * cursor class, or the other way round, which shows that both reach the same cursors. The last
 * tests follow the lifetime of input records by counting references and pool bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/TypeBlockPool.h"
#include "media/input/Cursor.h"
#include "media/input/InputMapper.h"
#include "media/input/PlatformInputMapper.h"
#include "media/tests/input/CursorTestSupport.h"
#include "render/textures/Z6Texture.h"
#include "scene/modules/Rollover.h"
#include "scene/tests/ModuleTestSupport.h"
#include "script/ScriptManager.h"
#include "shell/seams/InputSeam.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keys the tests write into property sets; the cursor picks up its look by the same names, so the
// spelling has to match.
const Symbol kSize("Cursor Size");
const Symbol kOffsetX("Cursor Offset X");
const Symbol kColor("Cursor Color");
const Symbol kTexture("Cursor Texture");

// A window of a set client size whose devices the test places; it records
// where the cursors asked their devices to go.
class DeviceWindow : public shell_test::StubWindow {
public:
    // The rectangle starts at 0, 0, so the width and height are the client size that normalized
    // positions are divided by.
    DeviceWindow(int width, int height) { SetClientRect(Rect{0, 0, width, height}); }
    int GetMouseCount() override { return int(mDevices.size()); }
    // The id is the cursor that the device drives, not the device's place in the list; the
    // dispatch test makes the two differ.
    int GetMouseId(int index) override { return mDevices[size_t(index)].second; }
    // Here the device is a place in mDevices, so callers have to stay below GetMouseCount.
    void GetCursorPixelPosition(WindowPoint& out, int device) override { out = mDevices[size_t(device)].first; }
    void SetCursorPosition(int cursor, float x, float y) override
    {
        // Only notes the request, with the floats cut to whole numbers. mDevices is left alone, so
        // the devices stay where the test put them.
        mMoves.push_back(std::to_string(cursor) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }

    // Per device: its pixel position and the cursor it drives.
    std::vector<std::pair<WindowPoint, int>> mDevices = {{WindowPoint{0, 0}, 0}};
    // One entry for each requested move: cursor, x and y, as in "0 400 150".
    std::vector<std::string> mMoves;
};

// Cursors over agents with modules; the scripts' calls are recorded.
class CursorTest : public scene_test::ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // The module files again, now with the cursor's schema row in.
        AgentModules::CreateAllModuleProps();
        Cursor::EnsurePrimaryCursor();
        // Set-up makes logged calls of its own; clearing them leaves each test with only the calls
        // it causes.
        mSeams.mLog.mCalls.clear();
    }
    void TearDown() override
    {
        // Cursors can hold property sets, textures and agents, so they are deleted before the base
        // takes those down.
        input_test::ScopedInput::Reset();
        ModuleAgentTest::TearDown();
    }

    // Looked up afresh on each use, because deleting and remaking the cursors would leave a kept
    // reference dangling.
    Cursor& Primary() { return *Cursor::GetPrimaryCursor(); }

    Agent& MakeRollover(Scene& scene, const char* name, const Handle<PropertySet>& cursor)
    {
        // This reference ends with the function, so the returned agent is good only while the
        // scene keeps it alive.
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {AgentModules::eRollover});
        // The cursor set is stored before the pending agents are set up, so the rollover module
        // can find it from the start.
        agent->GetSceneProperties()->SetKeyValue(Symbol("Rollover Cursor Props"), cursor, true);
        Agent::SetupPendingAgents();
        return *agent;
    }

    // A loaded set whose only key is the cursor size.
    PropertySet& SizedSet(const char* name, float size)
    {
        PropertySet& set = NewSet(name);
        set.SetKeyValue(kSize, size, true);
        return set;
    }

    std::vector<std::string> ScriptCalls() const
    {
        std::vector<std::string> calls;
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        for (const std::string& line : mSeams.mLog.mCalls)
            if (line.rfind("ScriptManager::CallFunctionWithObjects", 0) == 0)
                calls.push_back(line);
        return calls;
    }

    // Gives size, offset x, offset y and red in that order; red stands for the whole colour, as
    // the tests use greys.
    static std::vector<float> Looks(const Cursor& cursor)
    {
        float x = 0.0f, y = 0.0f;
        cursor.GetOffset(x, y);
        return {cursor.GetSize(), x, y, cursor.GetColor().r};
    }

    input_test::ScopedInput mInput;
};

// Follows one cursor through built-in values, the schema's values, a set with a parent, a bare set
// and a missing one. Each step starts from the look that the previous step left, so the order
// matters.
TEST_F(CursorTest, ANewCursorAndTheModuleFilesDefaultsApplied)
{
    const Cursor& fresh = Primary();
    EXPECT_EQ(fresh.GetIndex(), 0);
    EXPECT_FALSE(fresh.IsVisible());
    EXPECT_TRUE(fresh.IsEnabled());
    EXPECT_THAT(Looks(fresh), ElementsAre(24.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(fresh.GetTexture().GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(InputSeam::Get().CursorIsHidden(0));

    // The handle is made from the name alone, so getting an object shows that the module file
    // exists and can be loaded.
    Handle<PropertySet> schema(String("module_cursor.prop"));
    ASSERT_NE(schema.GetObject(), nullptr) << "the schema row writes the module file";
    Primary().SetProperties(schema);
    // Size and offset differ from the built-in 24, 1, 1, so these numbers can only have come from
    // the set.
    EXPECT_THAT(Looks(Primary()), ElementsAre(32.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Primary().GetAppliedProperties(), schema);

    // A set over the schema: its own keys win, the rest comes from the parent;
    // the texture's lock moves with the key.
    auto* arrow = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    const Handle<Z6Texture> texture(Cache().AddObject<Z6Texture>("arrow.d3dtx", arrow));
    PropertySet& hand = NewSet("hand.prop");
    hand.AddParent(schema, false);
    hand.SetKeyValue(kSize, 48.0f, true);
    hand.SetKeyValue(kColor, Color(0.5f, 0.5f, 0.5f, 1.0f), true);
    hand.SetKeyValue(kTexture, texture, true);
    // Counted with the test's handle and the set's key already in place, so the one extra lock
    // afterwards is the cursor's own.
    const int locks = texture.GetHandleObjectInfo()->mLockCount;
    Primary().SetProperties(hand.GetHandle());
    EXPECT_THAT(Looks(Primary()), ElementsAre(48.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Primary().GetTexture(), texture);
    EXPECT_EQ(texture.GetHandleObjectInfo()->mLockCount, locks + 1);

    // An absent texture empties the cursor's; other absent keys keep theirs.
    PropertySet& bare = NewSet("bare.prop");
    // This set has no parent, so the schema's values do not come back: size 48 and red 0.5 remain
    // from the set before.
    bare.SetKeyValue(kOffsetX, 3.0f, true);
    Primary().SetProperties(bare.GetHandle());
    EXPECT_THAT(Looks(Primary()), ElementsAre(48.0f, 3.0f, 0.0f, 0.5f));
    EXPECT_EQ(Primary().GetTexture().GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(texture.GetHandleObjectInfo()->mLockCount, locks);

    // A set that cannot be loaded changes nothing.
    Primary().SetProperties(Handle<PropertySet>(String("missing.prop")));
    EXPECT_THAT(Looks(Primary()), ElementsAre(48.0f, 3.0f, 0.0f, 0.5f));
}

// The primary cursor counts towards the number asked for, so a request for 3 makes two more.
// Switching the mode off with a count of 2 removes none of them, and asking for the primary one
// again adds nothing.
TEST_F(CursorTest, EnablingSeveralCursorsAddsTheMissingOnes)
{
    Cursor::EnableMultiple(true, 3);
    EXPECT_TRUE(Cursor::IsMultipleEnabled());
    ASSERT_EQ(Cursor::GetCursorCount(), 3);
    EXPECT_EQ(Cursor::GetCursor(1)->GetIndex(), 1);
    EXPECT_EQ(Cursor::GetCursor(2)->GetIndex(), 2);
    Cursor::EnableMultiple(false, 2);
    EXPECT_FALSE(InputSeam::Get().CursorIsMultipleEnabled());
    EXPECT_EQ(InputSeam::Get().CursorGetCursorCount(), 3);
    Cursor::EnsurePrimaryCursor();
    EXPECT_EQ(Cursor::GetCursorCount(), 3);
}

TEST_F(CursorTest, PositionsInClientPixelsAndNormalizedToTheWindow)
{
    // Without a window a position is kept, moves no device and reads (0, 0)
    // normalized.
    Primary().SetPosition(200, 150);
    // Starting from -1 shows that the calls really write their results, zero included.
    int x = -1, y = -1;
    InputSeam::Get().CursorGetDevicePosition(0, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    float nx = -1.0f, ny = -1.0f;
    InputSeam::Get().CursorGetCursorPosition(0, nx, ny);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);

    DeviceWindow window(800, 600);
    Cursor::SetCursorPosition(0, 400, 150);
    // The repeated call asks for the place the cursor is already at, so no second request reaches
    // the window.
    Cursor::SetCursorPosition(0, 400, 150);
    EXPECT_THAT(window.mMoves, ElementsAre("0 400 150")) << "moved once: the second call finds it there";
    Cursor::GetCursorPosition(0, nx, ny);
    // 400 / 800 is 0.5 and 150 / 600 is 0.25.
    EXPECT_EQ(nx, 0.5f);
    EXPECT_EQ(ny, 0.25f);

    // An index without a cursor reads (0, 0) and takes nothing.
    for (int missing : {-1, 1, 7}) {
        // The three indices lie below the range, just past the single cursor and far beyond it.
        // The variables still hold earlier non-zero values on the first round, so a zero means the
        // call wrote it.
        Cursor::SetCursorPosition(missing, 10, 10);
        Cursor::GetCursorDevicePosition(missing, x, y);
        InputSeam::Get().CursorGetCursorPosition(missing, nx, ny);
        EXPECT_EQ(x + y, 0) << missing;
        EXPECT_EQ(nx + ny, 0.0f) << missing;
        EXPECT_FALSE(InputSeam::Get().CursorGetCursor(missing));
        EXPECT_TRUE(InputSeam::Get().CursorIsHidden(missing));
        EXPECT_EQ(InputSeam::Get().CursorGetRolloverAgent(missing), nullptr);
    }
    // The one move is the earlier one; the missing indices asked for none.
    EXPECT_EQ(window.mMoves.size(), 1u);
}

TEST_F(CursorTest, EnabledCursorsFollowTheirDevicesOnEachDispatch)
{
    DeviceWindow window(800, 600);
    window.mDevices = {{WindowPoint{30, 40}, 0}};
    // One dispatch is enough to copy the device's position to the cursor; no event has to be
    // queued.
    InputSeam::Get().DispatchEvents();
    int x = 0, y = 0;
    Cursor::GetCursorDevicePosition(0, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    // Several cursors: each mouse drives the cursor it names; a disabled
    // cursor and a cursor that does not exist take nothing.
    Cursor::EnableMultiple(true, 3);
    Cursor::GetCursor(2)->SetEnabled(false);
    // Device 0 drives cursor 1 and device 1 drives cursor 0, so following by list place would swap
    // the results. Device 2 names the disabled cursor and device 3 names cursor 9, which does not
    // exist.
    window.mDevices = {{WindowPoint{1, 2}, 1}, {WindowPoint{3, 4}, 0}, {WindowPoint{5, 6}, 2}, {WindowPoint{7, 8}, 9}};
    InputSeam::Get().DispatchEvents();
    std::vector<int> positions;
    for (int i = 0; i < 3; ++i) {
        Cursor::GetCursorDevicePosition(i, x, y);
        positions.push_back(x);
        positions.push_back(y);
    }
    // Two numbers a cursor: 3, 4 from device 1, then 1, 2 from device 0, then the untouched 0, 0
    // of the disabled one.
    EXPECT_THAT(positions, ElementsAre(3, 4, 1, 2, 0, 0));
    EXPECT_TRUE(window.mMoves.empty()) << "following a device does not move it";
}

// Each set carries its own size, so the size alone tells which one is applied: 20 for the cursor's
// own, 40 for the door's and 60 for the window's.
TEST_F(CursorTest, RollOffThenRollOnAppliesTheRolloverSetsAndRestoresTheOwnOne)
{
    PropertySet& own = SizedSet("own.prop", 20.0f);
    PropertySet& hand = SizedSet("hand.prop", 40.0f);
    PropertySet& look = SizedSet("look.prop", 60.0f);
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Agent& door = MakeRollover(scene, "Door", hand.GetHandle());
    Agent& window = MakeRollover(scene, "Window", look.GetHandle());
    // The handle names a set that was never made, so the agent has a rollover module but no look
    // to apply.
    Agent& broken = MakeRollover(scene, "Broken", Handle<PropertySet>(String("gone.prop")));
    Ptr<Agent> plain = MakeModuleAgent(scene, "Plain", {});
    Agent::SetupPendingAgents();
    Primary().SetProperties(own.GetHandle());
    InputSeam& input = InputSeam::Get();

    input.CursorRollOnAgent(0, &door);
    EXPECT_EQ(input.CursorGetRolloverAgent(0), &door);
    EXPECT_EQ(Primary().GetSize(), 40.0f);
    // Straight onto another agent in one frame: off the first, onto the second.
    input.CursorRollOffAgent(0);
    EXPECT_EQ(Primary().GetSize(), 20.0f);
    EXPECT_EQ(input.CursorGetRolloverAgent(0), nullptr);
    input.CursorRollOnAgent(0, &window);
    EXPECT_EQ(Primary().GetSize(), 60.0f);
    EXPECT_EQ(Primary().GetAppliedProperties(), look.GetHandle());

    // A set that cannot be loaded leaves the own one applied.
    input.CursorRollOffAgent(0);
    input.CursorRollOnAgent(0, &broken);
    // The agent still counts as rolled onto; only the change of look is skipped.
    EXPECT_EQ(input.CursorGetRolloverAgent(0), &broken);
    EXPECT_EQ(Primary().GetAppliedProperties(), own.GetHandle());
    EXPECT_EQ(Primary().GetSize(), 20.0f);
    input.CursorRollOffAgent(0);

    // An agent without a rollover module is no rollover target.
    input.CursorRollOnAgent(0, plain.get());
    EXPECT_EQ(input.CursorGetRolloverAgent(0), nullptr);
    // Off nothing: nothing happens.
    Primary().SetSize(5.0f);
    // Size 5 is in none of the sets, so if rolling off had applied the own set again, the size
    // would have gone back to 20.
    input.CursorRollOffAgent(0);
    EXPECT_EQ(Primary().GetSize(), 5.0f);
    // No callback was set on the cursor, so changes of look alone reach no script.
    EXPECT_THAT(ScriptCalls(), IsEmpty());
}

// Both agents offer size 40 while the own set has 20, so a size of 20 after rolling on shows that
// the function was called in place of the set change.
TEST_F(CursorTest, RolloverFunctionsAreCalledInOrderAndKeepTheAppliedSet)
{
    PropertySet& own = SizedSet("own.prop", 20.0f);
    PropertySet& hand = SizedSet("hand.prop", 40.0f);
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Agent& door = MakeRollover(scene, "Door", hand.GetHandle());
    Agent& gate = MakeRollover(scene, "Gate", hand.GetHandle());
    Primary().SetProperties(own.GetHandle());
    Primary().SetRolledOnCallback("OnRollOn");
    Primary().SetRolledOffCallback("OnRollOff");
    InputSeam& input = InputSeam::Get();

    input.CursorRollOnAgent(0, &door);
    input.CursorRollOffAgent(0);
    input.CursorRollOnAgent(0, &gate);
    // The roll-off call still gets the agent being left, so the cursor must not forget it before
    // the call.
    EXPECT_THAT(ScriptCalls(), ElementsAre("ScriptManager::CallFunctionWithObjects(\"OnRollOn\", \"Door\")",
                                           "ScriptManager::CallFunctionWithObjects(\"OnRollOff\", \"Door\")",
                                           "ScriptManager::CallFunctionWithObjects(\"OnRollOn\", \"Gate\")"));
    EXPECT_EQ(Primary().GetSize(), 20.0f) << "a roll-on function replaces the rollover set";
    EXPECT_EQ(input.CursorGetRolloverAgent(0), &gate);

    // With only a roll-on function, leaving restores the own set.
    Primary().SetRolledOffCallback(String());
    // A size that no set holds makes the restore visible: 20 can only come from applying the own
    // set again.
    Primary().SetSize(1.0f);
    input.CursorRollOffAgent(0);
    EXPECT_EQ(Primary().GetSize(), 20.0f);

    // A hidden cursor keeps its agent until the status is reset.
    input.CursorRollOnAgent(0, &door);
    Primary().SetVisible(false);
    EXPECT_EQ(input.CursorGetRolloverAgent(0), &door);
    Cursor::ResetRolloverStatus();
    EXPECT_EQ(input.CursorGetRolloverAgent(0), nullptr);
    // The four are the three calls above and the roll-on of the door after the roll-off function
    // was removed.
    EXPECT_EQ(ScriptCalls().size(), 4u) << "a reset calls no roll-off";
}

TEST_F(CursorTest, TheScriptRuntimesShutdownDropsTheRolloverFunctions)
{
    // A second cursor is given functions as well, so clearing only the primary one would not pass.
    Cursor::EnableMultiple(true, 2);
    Cursor::GetCursor(1)->SetRolledOnCallback("OnRollOn");
    Cursor::GetCursor(1)->SetRolledOffCallback("OnRollOff");
    Primary().SetRolledOnCallback("OnRollOn");
    ScriptManager::Shutdown();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Cursor::GetCursor(i)->GetRolledOnCallback().empty()) << i;
        EXPECT_TRUE(Cursor::GetCursor(i)->GetRolledOffCallback().empty()) << i;
    }
}

TEST_F(CursorTest, ReleaseAllLetsGoOfSetsAndTexturesAndDeleteAllOfTheCursors)
{
    auto* arrow = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    const Handle<Z6Texture> texture(Cache().AddObject<Z6Texture>("arrow.d3dtx", arrow));
    PropertySet& own = NewSet("own.prop");
    Primary().SetProperties(own.GetHandle());
    Primary().SetTexture(texture);
    // Counted once the cursor holds the texture, so letting go brings it down by exactly one.
    const int locks = texture.GetHandleObjectInfo()->mLockCount;
    InputSeam::Get().CursorReleaseAll();
    EXPECT_EQ(texture.GetHandleObjectInfo()->mLockCount, locks - 1);
    // The cursor itself is still there after the release, with empty handles; only the delete
    // below brings the count to 0.
    EXPECT_EQ(Primary().GetProperties().GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(Primary().GetAppliedProperties().GetHandleObjectInfo(), nullptr);
    InputSeam::Get().CursorDeleteAll();
    EXPECT_EQ(Cursor::GetCursorCount(), 0);
    InputSeam::Get().CursorEnsurePrimaryCursor();
    EXPECT_EQ(Cursor::GetCursorCount(), 1);
}

// ---- the records ----

size_t UsedSlotBytes()
{
    // The pool is shared by the whole process, so callers compare two readings instead of
    // expecting a fixed number.
    return TypeBlockPool<WeakPointerSlot>::Get().GetUsedBytes();
}

// Events refer to their agent through a counted slot, and copies share that slot. The events are
// made, copied and destroyed through the type description, which must keep the count right without
// knowing the concrete type.
TEST_F(CursorTest, ACopiedRawEventSharesTheAgentsSlotWhichGoesWithTheLastHolder)
{
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Ptr<Agent> agent = MakeModuleAgent(scene, "Door", {});
    Agent::SetupPendingAgents();

    MetaClassDescription* type = GetMetaClassDescription<InputMapper::RawEvent>();
    auto* event = static_cast<InputMapper::RawEvent*>(type->New());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mKey, 0);
    EXPECT_EQ(event->mController, 0);
    EXPECT_EQ(event->mIMAPFilter.GetSize(), 0);
    EXPECT_EQ(event->mAgent.get(), nullptr);
    // 0x320 is 800, the code that rollover events carry in the dispatch tests.
    event->mKey = 0x320;
    event->mX = 0.5f;
    event->mAgent = agent.get();
    event->mIMAPFilter.Add(nullptr);
    WeakPointerSlot* slot = event->mAgent.GetSlot();
    ASSERT_NE(slot, nullptr);
    // Only weak holders are counted, so the test's own Ptr to the agent does not add to it.
    EXPECT_EQ(slot->mCount, 1);

    // Raw aligned storage, because CopyConstruct builds the copy in place. It has to be ended with
    // Destroy, which does not free memory, and not with Delete.
    alignas(InputMapper::RawEvent) unsigned char copyBytes[sizeof(InputMapper::RawEvent)];
    type->CopyConstruct(copyBytes, event);
    auto* copy = reinterpret_cast<InputMapper::RawEvent*>(copyBytes);
    EXPECT_EQ(copy->mAgent.GetSlot(), slot);
    EXPECT_EQ(slot->mCount, 2);
    EXPECT_EQ(copy->mKey, 0x320);
    EXPECT_EQ(copy->mX, 0.5f);
    EXPECT_EQ(copy->mIMAPFilter.GetSize(), 1);

    // The agent goes first: both events read no agent, the slot stays for
    // them and goes back to its pool with the last of them.
    Agent::DestroyAgent(agent);
    // The test's own reference has to go as well, so that nothing here keeps the agent alive.
    agent.reset();
    EXPECT_EQ(copy->mAgent.get(), nullptr);
    EXPECT_EQ(slot->mpObj, nullptr);
    // Read after the agent is gone, so the slot is what can still change the number.
    const size_t held = UsedSlotBytes();
    type->Delete(event);
    // Two holders less one: the copy keeps the slot in use, so the pool's figure does not move
    // yet.
    EXPECT_EQ(slot->mCount, 1);
    EXPECT_EQ(UsedSlotBytes(), held);
    type->Destroy(copyBytes);
    // The last holder is gone and the slot is back in its pool, so the slot pointer must not be
    // read from here on.
    EXPECT_LT(UsedSlotBytes(), held);
}

TEST_F(CursorTest, ANewMappingsDefaultsAndThePlatformMappersLastReleaseFreesIt)
{
    MetaClassDescription* type = GetMetaClassDescription<InputMapper::EventMapping>();
    auto* mapping = static_cast<InputMapper::EventMapping*>(type->New());
    EXPECT_EQ(mapping->mInputCode, 0);
    EXPECT_EQ(mapping->mEvent, 0);
    EXPECT_TRUE(mapping->mScriptFunction.empty());
    EXPECT_EQ(mapping->mScriptFunctionRef, 0);
    // -1 means no override, as 0 is a valid controller.
    EXPECT_EQ(mapping->mControllerIndexOverride, -1);
    type->Delete(mapping);

    InputSeam::Get().PlatformInputMapperInitialize();
    Ptr<PlatformInputMapper> held = PlatformInputMapper::Get();
    ASSERT_TRUE(held);
    // One reference is the mapper's global one and the other is held here.
    EXPECT_EQ(held->GetRefCount(), 2);
    EXPECT_EQ(held->mMappedEvents.GetSize(), 50);
    EXPECT_TRUE(held->mName.empty());
    // A restart builds a new one and lets go of the old.
    InputSeam::Get().PlatformInputMapperInitialize();
    EXPECT_NE(PlatformInputMapper::Get(), held.get());
    // Only the reference held here is left, so the old mapper outlives its replacement; the
    // shutdown below lets go of the new one.
    EXPECT_EQ(held->GetRefCount(), 1);
    PlatformInputMapper::Shutdown();
    EXPECT_EQ(PlatformInputMapper::Get(), nullptr);
    held.reset(); // the last reference: freed (a leak would fail the run)
}

} // namespace
