/*
 * Drives the input mappers from queued events to the Lua functions, handler methods and native
 * callbacks they call. The usual course is to add mappings, activate the mapper, queue events, run
 * a dispatch and compare the lines that the script functions noted. Reading that log also empties
 * it, so each comparison covers only what happened since the last one. Some tests look into Lua's
 * globals table as well, where references live under integer keys, to see that handlers and
 * coroutines are let go of.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/input/InputCodes.h"
#include "media/tests/input/InputDispatchTestSupport.h"

namespace {

using input_test::Mapping;
using testing::ElementsAre;
using testing::IsEmpty;

// A plain Lua C function is given no context, so the mapper reaches it through this global. A test
// sets it before dispatching, and it is good only while that test's mapper lives.
InputMapper* gpDeactivated = nullptr;

// Lua: QueueEvent(code, type) and DeactivateMapper() for the mapper the test names.
int LuaQueueEvent(lua_State* L)
{
    // Both arguments must be numbers, otherwise luaL_checknumber raises a Lua error. The event is
    // queued at position 0, 0 with no agent and controller -1.
    InputMapper::QueueRawEvent(int(luaL_checknumber(L, 1)), int(luaL_checknumber(L, 2)), 0.0f, 0.0f, nullptr, -1);
    return 0;
}

int LuaDeactivateMapper(lua_State*)
{
    // Called from inside a dispatch, by a function of the very mapper it switches off.
    gpDeactivated->SetActive(false);
    return 0;
}

// The number of references (integer keys of the globals table) that hold
// one of the handler tables `first` and `second`.
int CountReferences(lua_State* L)
{
    int count = 0;
    lua_getglobal(L, "first");
    lua_getglobal(L, "second");
    // A nil key starts the walk. The two tables stay below it on the stack for the comparisons.
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // With the value at -1 and its key at -2, `second` is at -3 and `first` at -4. The test
        // for a number key leaves out the globals "first" and "second" themselves, which hold the
        // same tables under string keys.
        if (lua_type(L, -2) == LUA_TNUMBER && (lua_rawequal(L, -1, -4) || lua_rawequal(L, -1, -3)))
            ++count;
        // Pops only the value; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
    }
    // The walk pops its last key when it ends, so just the two tables are left to remove.
    lua_pop(L, 2);
    return count;
}

// The coroutines the engine holds by reference (integer keys of the globals
// table).
int CountHeldCoroutines(lua_State* L)
{
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // lua_type is exact, so a string key that merely looks like a number is not counted.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TTHREAD)
            ++count;
        lua_pop(L, 1);
    }
    return count;
}

std::vector<InputMapper*> Active()
{
    // Copied to a plain vector so that the matchers can compare and print it.
    const DArray<InputMapper*> mappers = InputMapper::GetActiveMappers();
    return std::vector<InputMapper*>(mappers.begin(), mappers.end());
}

// Adds script functions that note their name and the event fields they were given, so a log line
// such as "A1 65 0" means function A1, code 65, type 0. The two C functions let a script change
// the queue or a mapper in the middle of a dispatch.
class InputDispatchTest : public input_test::PickedInputTestBase {
protected:
    void SetUp() override
    {
        PickedInputTestBase::SetUp();
        // Registered after the base has set up the Lua state and before any script that calls them
        // can run.
        lua_register(L(), "QueueEvent", &LuaQueueEvent);
        lua_register(L(), "DeactivateMapper", &LuaDeactivateMapper);
        Run("function A1(e) Note('A1', e.code, e.type) end\n"
            "function A2(e) Note('A2', e.code, e.type) end\n"
            "function B(e) Note('B', e.code, e.type) end\n"
            "function Requeue(e) Note('Requeue', e.code) QueueEvent(66, 0) end\n"
            "function Quit(e) Note('Quit', e.code) DeactivateMapper() end\n"
            "function Rollover(e) Note('Rollover', e.type, e.agentName) end\n");
    }

    Agent& NewAgent(const char* name)
    {
        // The scene is made with the first agent, so tests without agents never load one.
        if (!mpScene)
            mpScene = &NewScene("room.scene");
        // Keeps the agent alive for the whole test. The caller gets the agent itself and not the
        // list entry, so a growing list does not disturb earlier references.
        mAgents.push_back(MakeAgent(*mpScene, name));
        return *mAgents.back();
    }

    Scene* mpScene = nullptr;
    std::vector<Ptr<Agent>> mAgents;
};

TEST_F(InputDispatchTest, EventsInQueueOrderReachMappersInActiveOrderAndEveryMatchFires)
{
    InputMapper a, b;
    a.AddMapping(Mapping(65, 0, "A1"));
    a.AddMapping(Mapping(66, 0, "A1"));
    a.AddMapping(Mapping(65, 0, "A2"));
    a.AddMapping(Mapping(65, 1, "A2"));
    b.AddMapping(Mapping(65, 0, "B"));
    b.AddMapping(Mapping(66, 0, "B"));
    // Activated in the reverse order of their creation, to show that activation order decides.
    b.SetActive(true);
    a.SetActive(true);
    EXPECT_THAT(Active(), IsEmpty()) << "listed from the next dispatch on";
    Queue(65, 0);
    Queue(66, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(Active(), ElementsAre(&b, &a));
    // Each event goes through all mappers before the next one starts. Code 65 with type 0 fires
    // two mappings of `a` in list order, while its mapping for type 1 stays silent.
    EXPECT_THAT(TakeLog(), ElementsAre("B 65 0", "A1 65 0", "A2 65 0", "B 66 0", "A1 66 0"));
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
}

TEST_F(InputDispatchTest, AnEventAScriptQueuesDuringTheDispatchIsHandledInTheSamePass)
{
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "Requeue"));
    mapper.AddMapping(Mapping(66, 0, "B"));
    mapper.SetActive(true);
    Queue(65, 0);
    // No mapping takes 67. It stands in the queue ahead of the 66 that the script adds, so the
    // pass has to go beyond the events it started with.
    Queue(67, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("Requeue 65", "B 66 0"));
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
}

// A mapping that queues its own event again: each pass handles what was
// queued before it and the allowance, the rest waits for the next frame in
// its order; one console line the first time only.
TEST_F(InputDispatchTest, EventsQueuedDuringThePassBeyondTheAllowanceWaitForTheNextFrame)
{
    Run("calls = 0\n"
        "function Again(e) calls = calls + 1 QueueEvent(70, 0) end\n");
    InputMapper mapper;
    mapper.AddMapping(Mapping(70, 0, "Again"));
    mapper.AddMapping(Mapping(65, 0, "A1"));
    mapper.SetActive(true);
    // Reads the counter and sets it back to zero, so each frame is counted on its own.
    auto calls = [] {
        lua_getglobal(L(), "calls");
        const int n = int(lua_tonumber(L(), -1));
        lua_pop(L(), 1);
        Run("calls = 0");
        return n;
    };
    const std::string line = "InputMapper::DispatchEvents: more than " +
                             std::to_string(InputMapper::kDispatchAllowance) +
                             " events were queued while dispatching; the rest wait for the next frame\n";
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Queue(65, 0);
        // Seeded only once: from then on, the event left over from one frame starts the chain in
        // the next.
        if (frame == 0)
            Queue(70, 0);
        InputMapper::DispatchEvents();
        // The first frame: its two events and the allowance. Later: the one
        // left over and its fresh event are within the allowance's count.
        EXPECT_EQ(calls(), frame == 0 ? 1 + InputMapper::kDispatchAllowance : InputMapper::kDispatchAllowance);
        // Each handled 70 queues exactly one new 70, so one is left whenever the pass stops.
        EXPECT_EQ(InputMapper::GetQueuedEventCount(), 1);
        EXPECT_THAT(TakeLog(), ElementsAre("A1 65 0"));
        EXPECT_EQ(mCapture.Text(), frame == 0 ? line : std::string());
        mCapture.Clear();
    }
    // With no active mapper the leftover event is taken from the queue without being queued again,
    // which ends the chain.
    mapper.SetActive(false);
    InputMapper::DispatchEvents();
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
}

// Switching off inside a handler ends the event altogether: neither the mapper's own second
// mapping nor the other mapper's mapping for 65 fires. The next event in the queue, 66, is handled
// as usual by the mapper that stays.
TEST_F(InputDispatchTest, AMapperDeactivatedByItsOwnFunctionGetsNoMoreOfThatEvent)
{
    InputMapper first, second;
    first.AddMapping(Mapping(65, 0, "Quit"));
    first.AddMapping(Mapping(65, 0, "A2"));
    second.AddMapping(Mapping(65, 0, "B"));
    second.AddMapping(Mapping(66, 0, "B"));
    first.SetActive(true);
    second.SetActive(true);
    gpDeactivated = &first;
    Queue(65, 0);
    Queue(66, 0);
    InputMapper::DispatchEvents();
    // The event stops with the mapper that left; the next one goes on.
    EXPECT_THAT(TakeLog(), ElementsAre("Quit 65", "B 66 0"));
    EXPECT_FALSE(first.IsActive());
    EXPECT_THAT(Active(), ElementsAre(&second));
}

// No rollover is queued by hand here; the dispatch makes the events from the agent that the window
// reports under the cursor. Type 0 is entering and type 1 is leaving.
TEST_F(InputDispatchTest, ANewlyActiveMapperAloneReceivesTheRolloverEnterOfTheAgentUnderTheCursor)
{
    Agent& door = NewAgent("Door");
    Agent& gate = NewAgent("Gate");
    InputMapper first, later;
    first.AddMapping(Mapping(InputCode::kMouseRollover, 0, "Rollover"));
    first.AddMapping(Mapping(InputCode::kMouseRollover, 1, "Rollover"));
    later.AddMapping(Mapping(InputCode::kMouseRollover, 0, "B"));
    first.SetActive(true);
    mWindow.mpUnderCursor = &door;
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("Rollover 0 Door"));

    later.SetActive(true);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("B 800 0")) << "the agent is still under the cursor: only the newcomer hears";

    mWindow.mpUnderCursor = &gate;
    InputMapper::DispatchEvents();
    // The leave comes first and still names the old agent, then the enter goes to both mappers.
    // `later` has no mapping for leaving, so it notes only the enter.
    EXPECT_THAT(TakeLog(), ElementsAre("Rollover 1 Door", "Rollover 0 Gate", "B 800 0"));
    mWindow.mpUnderCursor = nullptr;
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("Rollover 1 Gate"));
}

TEST_F(InputDispatchTest, WithInputOffTheQueueIsDroppedAndTheListsStay)
{
    InputMapper active, pending;
    active.AddMapping(Mapping(65, 0, "A1"));
    pending.AddMapping(Mapping(65, 0, "B"));
    active.SetActive(true);
    // An empty dispatch moves `active` from waiting to listed, while `pending` below is still
    // waiting when input goes off.
    InputMapper::DispatchEvents();
    pending.SetActive(true);
    Queue(65, 0);
    InputMapper::SetInputEnabled(false);
    // One event was queued before the switch and one after it; the dispatch has to drop both.
    Queue(65, 0);
    InputMapper::DispatchEvents();
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_THAT(Active(), ElementsAre(&active)) << "the activation list is not touched";

    InputMapper::SetInputEnabled(true);
    Queue(65, 0);
    InputMapper::DispatchEvents();
    // `pending` was listed by this first dispatch with input on. One line for each function shows
    // that no dropped event came back.
    EXPECT_THAT(TakeLog(), ElementsAre("A1 65 0", "B 65 0"));
}

TEST_F(InputDispatchTest, EachAgentGetsItsOwnFunctionThroughItsName)
{
    Run("function OnDoor_1Click(e) Note('Door 1', e.agentName, e.agent ~= nil) end\n"
        "function OnDoor_2Click(e) Note('Door 2', e.agentName) end\n");
    Agent& one = NewAgent("Door 1");
    Agent& two = NewAgent("Door 2");
    InputMapper mapper;
    // The agent's name replaces the marker, with its space turned into an underscore: "Door 1"
    // leads to OnDoor_1Click.
    mapper.AddMapping(Mapping(InputCode::kMouseLeftButton, 0, "On<AGENT>Click"));
    mapper.SetActive(true);
    Queue(InputCode::kMouseLeftButton, 0, &one);
    Queue(InputCode::kMouseLeftButton, 0, &two);
    // Going back to the first agent shows that the function found for "Door 2" is not kept for the
    // whole mapping.
    Queue(InputCode::kMouseLeftButton, 0, &one);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("Door 1 Door 1 true", "Door 2 Door 2", "Door 1 Door 1 true"));
}

TEST_F(InputDispatchTest, TheEventTableAndTheControllerOverride)
{
    // The concatenation would fail on nil, so an event without an agent must still carry an empty
    // name.
    Run("function Show(e)\n"
        "  Note(e.code, e.type, e.x, e.y, e.controller, e.agent ~= nil, '[' .. e.agentName .. ']')\n"
        "end\n");
    Agent& door = NewAgent("Door");
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "Show"));
    mapper.AddMapping(Mapping(66, 1, "Show", 3));
    mapper.SetActive(true);
    Queue(65, 0, &door, 2);
    Queue(66, 1, nullptr, 2);
    InputMapper::DispatchEvents();
    // Both events were queued for controller 2. The first mapping has no override and passes 2 on;
    // the second replaces it with 3.
    EXPECT_THAT(TakeLog(), ElementsAre("65 0 0.25 0.75 2 true [Door]", "66 1 0.25 0.75 3 false []"));
}

// With handlers present, the mapping's name is looked up as a method on each handler and the
// global function of that name is not called. The mapper takes over each reference it is given,
// and the count in the globals table shows when it gives one back.
TEST_F(InputDispatchTest, HandlersGetTheMethodWithThemselvesAndTheEventTable)
{
    Run("first = {name = 'first'}\n"
        "function first:OnKey(e) Note(self.name, e.code) end\n"
        "second = {name = 'second'}\n"
        "function second:OnKey(e) Note(self.name, e.code) end\n"
        "function OnKey(e) Note('global') end\n");
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "OnKey"));
    EXPECT_EQ(CountReferences(L()), 0);
    lua_getglobal(L(), "first");
    // Turns the table just pushed into an integer reference, which is what AddHandler expects.
    const int first = ScriptManager::TakeReference(L());
    lua_getglobal(L(), "second");
    const int second = ScriptManager::TakeReference(L());
    mapper.AddHandler(first);
    EXPECT_TRUE(mapper.IsActive()) << "the first handler activates";
    mapper.AddHandler(second);
    Queue(65, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("first 65", "second 65"));

    EXPECT_EQ(CountReferences(L()), 2);
    mapper.RemoveHandler(first);
    // Removing a handler gives up its reference at once, without waiting for the mapper to go.
    EXPECT_EQ(CountReferences(L()), 1);
    mapper.RemoveHandler(second);
    EXPECT_FALSE(mapper.IsActive()) << "the last handler gone deactivates";
    EXPECT_EQ(CountReferences(L()), 0);

    // Deactivation lets go of the handlers it forgets.
    lua_getglobal(L(), "first");
    mapper.AddHandler(ScriptManager::TakeReference(L()));
    lua_getglobal(L(), "second");
    mapper.AddHandler(ScriptManager::TakeReference(L()));
    // This time the handlers are still attached, so switching off has to release both references
    // itself.
    mapper.SetActive(false);
    EXPECT_TRUE(mapper.mHandlers.empty());
    EXPECT_EQ(CountReferences(L()), 0);
}

// Each call runs as a script thread; one that ran to its end holds no
// coroutine until the frame's reaping, so many events in a frame keep few
// alive. A call that waits keeps its own.
TEST_F(InputDispatchTest, CallsThatEndGiveTheirCoroutinesBackAtOnce)
{
    Run("function OnKey(e) Note(e.code) end\n"
        "function OnSleepy(e) Note('asleep') coroutine.yield() end\n");
    // A baseline, since the engine may already hold coroutines that have nothing to do with these
    // calls.
    const int before = CountHeldCoroutines(L());
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "OnKey"));
    mapper.AddMapping(Mapping(66, 0, "OnSleepy"));
    mapper.SetActive(true);
    for (int i = 0; i < 50; ++i)
        Queue(65, 0);
    InputMapper::DispatchEvents();
    EXPECT_EQ(TakeLog().size(), 50u);
    // Fifty finished calls leave the number where it was, even though no frame clean-up ran in
    // between.
    EXPECT_EQ(CountHeldCoroutines(L()), before);
    Queue(66, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("asleep"));
    // The extra one belongs to the call that yielded; letting go of it would make it impossible to
    // resume.
    EXPECT_EQ(CountHeldCoroutines(L()), before + 1);
}

TEST_F(InputDispatchTest, AMissingFunctionIsReportedOnceAndFoundOnceDefined)
{
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "Later"));
    mapper.SetActive(true);
    Queue(65, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(ChannelLines("ScriptOutput"), ElementsAre("Lua Function Later can not be found!"));
    // 0 marks a function not yet found, so the next event looks it up again. The failed search
    // must not be remembered as a result.
    EXPECT_EQ(mapper.mMappedEvents[0].mScriptFunctionRef, 0);

    Run("function Later(e) Note('Later', e.code) end");
    Queue(65, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(TakeLog(), ElementsAre("Later 65"));
    EXPECT_NE(mapper.mMappedEvents[0].mScriptFunctionRef, 0);
}

TEST_F(InputDispatchTest, EditsOutOfRangeChangeNothingAndSaySo)
{
    InputMapper mapper;
    mapper.mName = "keys.imap";
    mapper.AddMapping(Mapping(65, 0, "A1"));
    // Only index 0 exists. The calls below try one just past it, one below zero and some further
    // out.
    EXPECT_FALSE(mapper.SetMappingInput(1, 66));
    EXPECT_FALSE(mapper.SetMappingEvent(-1, 1));
    EXPECT_FALSE(mapper.SetMappingControllerOverride(5, 1));
    EXPECT_FALSE(mapper.SetMappingCallback(1, "B"));
    EXPECT_FALSE(mapper.DeleteMapping(1));
    EXPECT_FALSE(mapper.AddMappingCallback(2, {}));
    ASSERT_EQ(mapper.mMappedEvents.GetSize(), 1);
    const InputMapper::EventMapping& kept = mapper.mMappedEvents[0];
    EXPECT_EQ(kept.mInputCode, 65);
    EXPECT_EQ(kept.mEvent, 0);
    EXPECT_EQ(kept.mScriptFunction, "A1");
    EXPECT_EQ(kept.mControllerIndexOverride, -1);
    const std::vector<std::string> lines = ChannelLines("ScriptError");
    // One line for each of the six refused edits.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "InputMapperSetInput: mapping 1 of input mapper \"keys.imap\" does not exist (1 mappings).");
}

TEST_F(InputDispatchTest, EditedMappingsFireTheirOwnFunctions)
{
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "A1"));
    mapper.AddMapping(Mapping(65, 0, "A2"));
    mapper.AddMapping(Mapping(65, 0, "B"));
    mapper.SetActive(true);
    Queue(65, 0);
    InputMapper::DispatchEvents();
    // Throws away the first round's lines. That round was there to make each mapping look up and
    // keep its function before the edits.
    TakeLog();
    // The later mappings keep their resolved functions when the first goes.
    EXPECT_TRUE(mapper.DeleteMapping(0));
    // After the deletion A2 is at 0 and B at 1, so this edits the former B. The argument list is
    // cut off and only the name is stored.
    EXPECT_TRUE(mapper.SetMappingCallback(1, "A1(agent)"));
    EXPECT_EQ(mapper.mMappedEvents[1].mScriptFunction, "A1");
    EXPECT_TRUE(mapper.SetMappingInput(0, 66));
    EXPECT_TRUE(mapper.SetMappingEvent(0, 1));
    Queue(65, 0);
    Queue(66, 1);
    InputMapper::DispatchEvents();
    // The mapping changed to A1 must not go on calling the function it had kept for B, and A2
    // keeps its own function under its new code and type.
    EXPECT_THAT(TakeLog(), ElementsAre("A1 65 0", "A2 66 1"));
    mapper.Clear();
    EXPECT_EQ(mapper.mMappedEvents.GetSize(), 0);
}

TEST_F(InputDispatchTest, NativeCallbacksRunAfterTheScriptCallInListOrder)
{
    // Static, because the lambda has to be a plain function pointer and so cannot capture a local.
    static std::vector<std::string> sCalls;
    sCalls.clear();
    auto note = [](const InputMapper::RawEvent& event, void* context) {
        sCalls.push_back(std::string(static_cast<const char*>(context)) + " " + std::to_string(event.mKey));
    };
    Run("function Scripted(e) Note('script') end");
    InputMapper mapper;
    // The context is an untyped, non-const pointer, hence the cast; the callback only reads the
    // text.
    mapper.AddNativeMapping(65, 0, {note, const_cast<char*>("native")});
    mapper.AddMapping(Mapping(66, 0, "Scripted"));
    // Index 1 is the scripted mapping, as the native one took 0. Both callbacks are added to it
    // and run in the order they were added.
    EXPECT_TRUE(mapper.AddMappingCallback(1, {note, const_cast<char*>("after script")}));
    EXPECT_TRUE(mapper.AddMappingCallback(1, {note, const_cast<char*>("second")}));
    mapper.SetActive(true);
    Queue(65, 0);
    Queue(66, 0);
    InputMapper::DispatchEvents();
    EXPECT_THAT(sCalls, ElementsAre("native 65", "after script 66", "second 66"));
    EXPECT_THAT(TakeLog(), ElementsAre("script"));
}

TEST_F(InputDispatchTest, TheScriptRuntimesShutdownLetsGoOfTheHandlers)
{
    Run("handler = {}\nfunction handler:OnKey(e) end");
    InputMapper mapper;
    mapper.AddMapping(Mapping(65, 0, "OnKey"));
    lua_getglobal(L(), "handler");
    mapper.AddHandler(ScriptManager::TakeReference(L()));
    InputMapper::DispatchEvents();
    ScriptManager::Shutdown();
    EXPECT_TRUE(mapper.mHandlers.empty());
    // A reference means something only in the Lua state that gave it out, so the mapper has to
    // forget it when that state goes.
    EXPECT_EQ(mapper.mMappedEvents[0].mScriptFunctionRef, 0);
    // Starts the script runtime again, so that it is running when the fixture's tear-down begins.
    ASSERT_TRUE(ScriptManager::Initialize());
}

} // namespace
