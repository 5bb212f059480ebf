// Script functions over the input mappers: activation, handler tables,
// mapping edits, queued events, code names, the pad's kind, and the platform
// questions this platform answers plainly (no swapped-buttons setting, no
// nunchuk or vibration).

#include "lua.h"
#include "media/input/Cursor.h"
#include "media/input/DirectInput.h"
#include "media/input/InputMapper.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "shell/platform/Platform.h"
#include "shell/platform/VirtualKeys.h"

namespace {

// Lets scripts switch input mappers on and off, edit their handlers and mappings, queue raw input
// events and ask about keys and pads. Most functions follow one path: resolve the mapper from
// argument 1, copy the other arguments, clear the stack, then act if the mapper is there.
// Arguments must be read before frame.Clear, and what is on the stack afterwards becomes the
// result. Values read with StoredInt are followed by a frame.Refused check, so a refused number
// leaves the mapper or event queue untouched. The binding entries at the end publish everything in
// the input mapper group.
constexpr int kFirstQueuedCode = 1;
// Both bounds are inclusive: codes 1 and 1026 are queued, while 0 and 1027 are dropped without a
// message.
constexpr int kLastQueuedCode = 1026;
// The controller index of events scripts queue.
constexpr int kScriptController = 4;

// The mapper of argument 1, loaded; null when it cannot be.
InputMapper* MapperArg(lua_State* L)
{
    return GetHandleFromLuaArg<InputMapper>(L, 1).GetObject();
}

int InputGetInputCodeName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int code = frame.Int(1);
    frame.Clear();
    const String name = InputMapper::GetKeyName(code);
    lua_pushlstring(L, name.data(), name.size());
    return frame.Return();
}

int IsJoystickXbox(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushboolean(L, DirectInput::IsXboxPad());
    return frame.Return();
}

int InputMapperIsActive(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    frame.Clear();
    // A mapper that cannot be loaded answers false, so scripts cannot tell it from an inactive
    // one.
    lua_pushboolean(L, mapper && mapper->IsActive());
    return frame.Return();
}

int InputMapperGetActiveMapperNames(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    const DArray<InputMapper*> mappers = InputMapper::GetActiveMappers();
    lua_createtable(L, mappers.GetSize(), 0);
    for (int i = 0; i < mappers.GetSize(); ++i) {
        lua_pushlstring(L, mappers[i]->mName.data(), mappers[i]->mName.size());
        // lua_rawseti pops the name and leaves the table on top for the next round. Lua arrays
        // start at 1, so mapper 0 goes to slot 1 and mapper 1 to slot 2.
        lua_rawseti(L, -2, i + 1);
    }
    return frame.Return();
}

int InputMapperActivate(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    // Leaving out the second argument means switch on; only an explicit value can make this call
    // deactivate.
    const bool on = frame.ArgCount() >= 2 ? frame.Bool(2) : true;
    frame.Clear();
    if (mapper)
        mapper->SetActive(on);
    return frame.Return();
}

int InputMapperDeactivate(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    frame.Clear();
    if (mapper)
        mapper->SetActive(false);
    return frame.Return();
}

int InputMapperDeactivateAll(lua_State* L)
{
    // The arguments stay: they are the results.
    InputMapper::DeactivateAllActive();
    // No frame is used here, so the count is taken directly: a call with two arguments gets the
    // same two back.
    return lua_gettop(L);
}

int InputMapperAddHandler(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // The table is copied to the top of the stack for TakeReference, leaving the argument itself
    // in place. The reference keeps the table reachable after the stack is cleared.
    lua_pushvalue(L, 2);
    const int ref = ScriptManager::TakeReference(L);
    InputMapper* mapper = MapperArg(L);
    frame.Clear();
    if (ref != -1 && mapper) {
        // From here the mapper holds the reference, so it must not be released in this function.
        mapper->AddHandler(ref);
    } else {
        // Without a mapper nobody would use the reference, and keeping it would hold the script's
        // table alive for nothing.
        ScriptManager::ReleaseReference(ref);
        ScriptConsoleWrite(0, "ScriptError", "Invalid table or input mapper\n");
    }
    return frame.Return();
}

int InputMapperRemoveHandler(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    int found = 0;
    bool matched = false;
    if (mapper) {
        for (int ref : mapper->mHandlers) {
            // Handler references are integer keys into the globals table, so each one is turned
            // back into its value for comparison.
            lua_rawgeti(L, LUA_GLOBALSINDEX, ref);
            // Raw equality compares tables by identity and ignores metamethods: the script must
            // pass the very table it added, not one with equal contents.
            matched = lua_rawequal(L, -1, 2) != 0;
            // Popping in every round keeps the stack from growing with the number of handlers.
            lua_pop(L, 1);
            if (matched) {
                found = ref;
                break;
            }
        }
    }
    frame.Clear();
    // Removal waits until the loop has ended, so mHandlers is not changed while it is being
    // walked. A match also implies that mapper is not null.
    if (matched)
        mapper->RemoveHandler(found);
    return frame.Return();
}

int InputMapperClear(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    frame.Clear();
    if (mapper)
        mapper->Clear();
    return frame.Return();
}

int InputMapperAddEvent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper::EventMapping mapping;
    const int n = frame.ArgCount();
    // Later fields are optional and keep their EventMapping defaults: a call with three arguments
    // sets the input code and event, but neither the function name nor the controller override.
    // Outside two to five arguments nothing is read into the mapping.
    if (n >= 2 && n <= 5) {
        mapping.mInputCode = frame.StoredInt(2);
        if (n >= 3)
            mapping.mEvent = frame.StoredInt(3);
        if (n >= 4)
            mapping.mScriptFunction = frame.Text(4);
        if (n == 5)
            mapping.mControllerIndexOverride = frame.StoredInt(5);
    }
    InputMapper* mapper = MapperArg(L);
    frame.Clear();
    // One refused number cancels the whole mapping, so a partly filled one is never added.
    if (mapper && !frame.Refused())
        mapper->AddMapping(mapping);
    return frame.Return();
}

int InputMapperDeleteEvent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    int index = frame.StoredInt(2);
    frame.Clear();
    if (!mapper || frame.Refused())
        return frame.Return();
    // Past the end removes the last, as scripts have relied on.
    const int count = mapper->mMappedEvents.GetSize();
    // With 3 mappings, index 7 becomes 2. An empty list or a negative index is not adjusted here
    // and reaches DeleteMapping as given.
    if (count > 0 && index >= count)
        index = count - 1;
    mapper->DeleteMapping(index);
    return frame.Return();
}

// The three-argument edits: mapper, mapping index, value.
template <bool (InputMapper::*Edit)(int, int)>
int EditMapping(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    const int index = frame.StoredInt(2);
    const int value = frame.StoredInt(3);
    frame.Clear();
    // Edit is fixed at compile time, so one body serves several setters. Its bool result is
    // dropped, and the script is not told whether the edit took effect.
    if (mapper && !frame.Refused())
        (mapper->*Edit)(index, value);
    return frame.Return();
}

int InputMapperSetCallback(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    InputMapper* mapper = MapperArg(L);
    const int index = frame.StoredInt(2);
    const String name = frame.Text(3);
    frame.Clear();
    if (mapper && !frame.Refused())
        mapper->SetMappingCallback(index, name);
    return frame.Return();
}

int InputMapperQueueEvent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int code = frame.StoredInt(1);
    const int type = frame.StoredInt(2);
    // The agent is optional. The Ptr stays in scope through QueueRawEvent, which receives only the
    // raw pointer.
    const Ptr<Agent> agent = frame.Has(3) ? GetAgentFromLuaArg(L, 3) : Ptr<Agent>();
    frame.Clear();
    if (frame.Refused() || code < kFirstQueuedCode || code > kLastQueuedCode)
        return frame.Return();
    float x = 0.0f, y = 0.0f;
    // Scripts give no position, so the event carries where cursor 0 is at the time of the call.
    Cursor::GetCursorPosition(0, x, y);
    InputMapper::QueueRawEvent(code, type, x, y, agent.get(), kScriptController, nullptr);
    return frame.Return();
}

int InputPCIsVKeyPressed(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int key = frame.Int(1);
    frame.Clear();
    Platform* platform = Platform::GetInstance();
    // Scripts pass a virtual key code, which must be translated because the platform is asked by
    // input code. With no platform instance the answer is false.
    lua_pushboolean(L, platform && platform->IsKeyPressed(VirtualKeyToInputCode(key)));
    return frame.Return();
}

int InputPCMouseButtonsAreSwapped(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    // The desktop does not tell the setting here.
    lua_pushboolean(L, false);
    return frame.Return();
}

int InputEnableNunchuk(lua_State* L)
{
    // The arguments are cleared and nothing is pushed, so the call is accepted but gives the
    // script no value.
    ScriptFunctionFrame frame(L);
    frame.Clear();
    return frame.Return();
}

int InputSetVibration(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupInputMapper);
}

// Entries are linked at the head of their group, so the last one made here comes first; keep the
// sequence when adding to it.
ScriptBindingEntry sInputGetInputCodeName(Group(), &InputGetInputCodeName, "InputGetInputCodeName");
ScriptBindingEntry sIsJoystickXbox(Group(), &IsJoystickXbox, "IsJoystickXbox");
ScriptBindingEntry sInputMapperIsActive(Group(), &InputMapperIsActive, "InputMapperIsActive");
ScriptBindingEntry sInputMapperGetActiveMapperNames(Group(), &InputMapperGetActiveMapperNames,
                                                    "InputMapperGetActiveMapperNames");
ScriptBindingEntry sInputMapperActivate(Group(), &InputMapperActivate, "InputMapperActivate");
ScriptBindingEntry sInputMapperDeactivate(Group(), &InputMapperDeactivate, "InputMapperDeactivate");
ScriptBindingEntry sInputMapperDeactivateAll(Group(), &InputMapperDeactivateAll, "InputMapperDeactivateAll");
ScriptBindingEntry sInputMapperAddHandler(Group(), &InputMapperAddHandler, "InputMapperAddHandler");
ScriptBindingEntry sInputMapperRemoveHandler(Group(), &InputMapperRemoveHandler, "InputMapperRemoveHandler");
ScriptBindingEntry sInputMapperClear(Group(), &InputMapperClear, "InputMapperClear");
ScriptBindingEntry sInputMapperAddEvent(Group(), &InputMapperAddEvent, "InputMapperAddEvent");
ScriptBindingEntry sInputMapperDeleteEvent(Group(), &InputMapperDeleteEvent, "InputMapperDeleteEvent");
// Each EditMapping instantiation is a separate function with the plain Lua signature, which is why
// its address can be bound like the others. A new edit taking an index and an int needs only
// another entry.
ScriptBindingEntry sInputMapperSetInput(Group(), &EditMapping<&InputMapper::SetMappingInput>, "InputMapperSetInput");
ScriptBindingEntry sInputMapperSetEvent(Group(), &EditMapping<&InputMapper::SetMappingEvent>, "InputMapperSetEvent");
ScriptBindingEntry sInputMapperSetCallback(Group(), &InputMapperSetCallback, "InputMapperSetCallback");
ScriptBindingEntry sInputMapperSetControllerOverride(Group(), &EditMapping<&InputMapper::SetMappingControllerOverride>,
                                                     "InputMapperSetControllerOverride");
ScriptBindingEntry sInputMapperQueueEvent(Group(), &InputMapperQueueEvent, "InputMapperQueueEvent");
ScriptBindingEntry sInputPCIsVKeyPressed(Group(), &InputPCIsVKeyPressed, "InputPCIsVKeyPressed");
ScriptBindingEntry sInputPCMouseButtonsAreSwapped(Group(), &InputPCMouseButtonsAreSwapped,
                                                  "InputPCMouseButtonsAreSwapped");
ScriptBindingEntry sInputEnableNunchuk(Group(), &InputEnableNunchuk, "InputEnableNunchuk");
ScriptBindingEntry sInputSetVibration(Group(), &InputSetVibration, "InputSetVibration");

} // namespace
