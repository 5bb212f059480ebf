// Starting, stopping, ending, waiting on and fading controllers from scripts.

#include "animation/controllers/PlaybackController.h"
#include "lua.h"
#include "scriptfunctions/controller/ControllerCalls.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The running bit of a controller's flags: the time advances.
constexpr uint32_t kRunning = 0x4;

// A controller completed in the frame it started keeps its running bit until
// the next update: it is over all the same, and a wait on it would never end.
bool IsActiveOrRunning(const PlaybackController& controller)
{
    const uint32_t flags = controller.mFlags;
    return (flags & PlaybackController::eActive) || ((flags & kRunning) && !(flags & PlaybackController::eDone));
}

} // namespace

int ControllerPlay(lua_State* L)
{
    return WithController(L, [](PlaybackController& c) { c.Play(); });
}

int ControllerPause(lua_State* L)
{
    return WithController(L, [](PlaybackController& c) { c.Pause(); });
}

int ControllerStop(lua_State* L)
{
    return WithController(L, [](PlaybackController& c) { c.Stop(); });
}

int ControllerKill(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // nil is no controller here, not a bad argument.
    PlaybackController* controller = lua_isnoneornil(L, 1) ? nullptr : GetControllerFromLuaArg(L, 1);
    frame.Clear();
    if (controller)
        controller->End();
    return frame.Return();
}

int ControllerWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // The thread's count keeps the controller alive until it wakes.
    const Ptr<PlaybackController> controller(GetControllerFromLuaArg(L, 1));
    frame.Clear();
    // A paused controller is still running; a stopped one ends no wait.
    if (!controller || !IsActiveOrRunning(*controller))
        return frame.Return();
    return SleepOnControllerAndYield(frame, controller.get());
}

int ControllerFadeIn(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kAny, [](PlaybackController& c, float duration) {
        c.FadeIn(duration, PlaybackController::eFadeLinear);
    });
}

int ControllerFadeOut(lua_State* L)
{
    return WithControllerAndNumber(L, ScriptNumbers::kAny, [](PlaybackController& c, float duration) {
        c.FadeOut(duration, PlaybackController::eFadeLinear);
    });
}

int ControllerFadeTo(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    const float duration = frame.StoredNumber(2, ScriptNumbers::kAny);
    // A fade's contribution stays within 0 .. 1: a target outside would
    // never be reached, and the fade would never end.
    const float target = frame.StoredNumber(3, ScriptNumbers::kFraction);
    const bool stopWhenDone = frame.Bool(4);
    frame.Clear();
    if (controller && !frame.Refused())
        controller->FadeTo(duration, controller->mEffectiveContribution, target, stopWhenDone,
                           PlaybackController::eFadeLinear);
    return frame.Return();
}

int ControllerIsPlaying(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // nil gives false without a line.
    PlaybackController* controller = lua_isnoneornil(L, 1) ? nullptr : GetControllerFromLuaArg(L, 1);
    frame.Clear();
    lua_pushboolean(L, controller && IsActiveOrRunning(*controller));
    return frame.Return();
}

int ControllerIsPaused(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    PlaybackController* controller = GetControllerFromLuaArg(L, 1);
    frame.Clear();
    lua_pushboolean(L, controller && controller->IsPaused());
    return frame.Return();
}
