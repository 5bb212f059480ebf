// The times, lengths, contributions, priorities and flags of controllers:
// stored as given, never clamped here; a number that is not finite or out
// of the range of what it sets is refused (ScriptFunctionFrame).

#include "animation/controllers/PlaybackController.h"
#include "lua.h"
#include "scriptfunctions/controller/ControllerCalls.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// A getter's frame: the number, or `fallback` without a controller.
template <class Getter>
int PushControllerNumber(lua_State* L, Getter getter, bool nilWithout)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    frame.Clear();
    // The 0 given without a controller looks the same as a real 0, so the getters that pass false
    // for `nilWithout` cannot tell a script that the controller is gone.
    if (controller)
        lua_pushnumber(L, getter(*controller));
    else if (nilWithout)
        lua_pushnil(L);
    else
        lua_pushnumber(L, 0);
    return frame.Return();
}

} // namespace

// Written straight to the field, while length, time and contribution go through the controller's
// own setters.
int ControllerSetTimeScale(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kAny,
                                   [](PlaybackController& c, float scale) { c.mTimeScale = scale; });
}

// Answers nil without a controller, unlike the time and contribution getters, so a script can tell
// a missing controller from a length of 0. Arithmetic on the result needs a nil check first.
int ControllerGetLength(lua_State* L)
{
    return PushControllerNumber(
        L, [](PlaybackController& c) { return c.GetLength(); }, true);
}

// A length of 0 is accepted; -1 is refused and the earlier length stays.
int ControllerSetLength(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kNotNegative,
                                   [](PlaybackController& c, float seconds) { c.SetLength(seconds); });
}

// A volume of 1.5 is refused rather than cut to 1, so the controller keeps its previous
// contribution.
int ControllerSetVolume(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kFraction,
                                   [](PlaybackController& c, float volume) { c.SetContribution(volume); });
}

// ChorePlay clears this bit after starting the controller, so a script that wants a looping chore
// calls this on the controller ChorePlay returned.
int ControllerSetLooping(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eLooping);
}

int ControllerSetEndPause(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eEndPause);
}

int ControllerGetTime(lua_State* L)
{
    // The time the controller's values are sampled at: its parent's when it
    // follows its parent.
    return PushControllerNumber(
        L, [](PlaybackController& c) { return c.mSampleTime; }, false);
}

int ControllerSetTime(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kAny, [](PlaybackController& c, float seconds) {
        c.SetTime(seconds);
        // A sound on the controller moves to the new time on its next update.
        c.mFlags |= PlaybackController::eTimeChanged;
    });
}

// Takes a fraction despite the name: 0.5 is the middle, and 50 is out of range and changes
// nothing.
int ControllerSetTimePercent(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kFraction,
                                   [](PlaybackController& c, float fraction) { c.SetTimePercent(fraction); });
}

// Reads the effective contribution, which is also where ControllerFadeTo starts its fade. It need
// not equal the number last given to ControllerSetContribution.
int ControllerGetContribution(lua_State* L)
{
    return PushControllerNumber(
        L, [](PlaybackController& c) { return c.mEffectiveContribution; }, false);
}

int ControllerSetContribution(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kFraction,
                                   [](PlaybackController& c, float contribution) { c.SetContribution(contribution); });
}

// The sense is inverted: true sets the bit that turns the syncing off, and false or no second
// argument clears it.
int ControllerDisableTimeSync(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eNoTimeSync);
}

// Passing false also undoes an earlier ControllerSetLanguage, because both work on the same bit.
int ControllerSetVoice(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eVoice);
}

// Marking a controller as music does not unmark it as voice or ambient: SetControllerFlag changes
// only the bits it is given, so a script that switches kinds clears the old one itself.
int ControllerSetMusic(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eMusic);
}

int ControllerSetAmbient(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eAmbient);
}

int ControllerSetLanguage(lua_State* L)
{
    // Language lines are voice: the one bit serves both.
    return SetControllerFlag(L, PlaybackController::eVoice);
}

int ControllerDrift(lua_State* L)
{
    return SetControllerFlag(L, PlaybackController::eDrift);
}

// Without a string or number as argument 2 the old name stays, so nil does not clear it. Nothing
// here checks whether another controller has the name already; ControllerFind settles that by
// taking the newest.
int ControllerSetName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const bool named = frame.Has(2) && lua_isstring(L, 2);
    const Symbol name = frame.SymbolOf(2);
    frame.Clear();
    if (controller && named)
        controller->SetName(name);
    return frame.Return();
}

int ControllerSetPriority(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    // Read before the stack is cleared, with no fallback given, where ChorePlay names 100 for a
    // missing priority. A refused value leaves the priority as it was.
    const int priority = frame.StoredInt(2);
    frame.Clear();
    if (controller && !frame.Refused())
        controller->SetPriority(priority);
    return frame.Return();
}

// Pushes an integer and so does not share PushControllerNumber, which pushes a floating-point
// number.
int ControllerGetPriority(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    frame.Clear();
    if (controller)
        lua_pushinteger(L, controller->mPriority);
    else
        lua_pushnil(L);
    return frame.Return();
}
