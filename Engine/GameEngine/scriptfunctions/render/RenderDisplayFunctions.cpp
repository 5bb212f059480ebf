// The render group's display settings: the screen size and the modes the
// display offers, the forced 16:9 picture and its aspect, and the gamma value
// scripts keep.

#include <cmath>

#include "containers/DCArray.h"
#include "core/math/Vector2.h"
#include "lua.h"
#include "render/device/RenderDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/render/RenderArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/window/GameWindow.h"

namespace {

constexpr float kLargestGamma = 10.0f;

// Takes effect at the device's next reset. A size the machine cannot show
// (or hold) is brought down to one it can, and that is what is stored.
int RenderSetScreenSize(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetScreenSize", 2);
    const double width = frame.Number(1);
    const double height = frame.Number(2);
    frame.Clear();
    if (!given || !GameWindow::GetInstance())
        return frame.Return();
    const Vector2 size(float(std::trunc(width)), float(std::trunc(height)));
    const Vector2 window = RenderDevice::LimitBackBufferSize(size, true);
    const Vector2 fullscreen = RenderDevice::LimitBackBufferSize(size, false);
    if (window != size || fullscreen != size)
        ScriptConsoleWrite(0, "ScriptError",
                           String::Format("RenderSetScreenSize: %.0fx%.0f cannot be shown here; using %dx%d in a "
                                          "window and %dx%d in full screen.\n",
                                          std::trunc(width), std::trunc(height), int(window.x), int(window.y),
                                          int(fullscreen.x), int(fullscreen.y)));
    RenderDevice::SetWindowSize(window);
    RenderDevice::SetScreenSize(fullscreen);
    return frame.Return();
}

int TestResolution(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "TestResolution", 2);
    const int width = frame.Int(1);
    const int height = frame.Int(2);
    frame.Clear();
    lua_pushboolean(L, given && GameWindow::GetInstance() && RenderDevice::IsResolutionSupported(width, height));
    return frame.Return();
}

// No result at all (not an empty table) when the display lists no mode.
int RenderGetDisplayResolutions(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayResolutions(modes);
    if (modes.IsEmpty())
        return frame.Return();
    lua_createtable(L, modes.GetSize(), 0);
    for (int i = 0; i < modes.GetSize(); ++i) {
        ScriptManager::PushVector2(L, modes[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return frame.Return();
}

// The argument does not matter: nothing turns the forced aspect off again.
int RenderForce_16_by_9_AspectRatio(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    RenderDevice::SetForcedAspect(true, RenderDevice::Get16By9AspectRatio());
    return frame.Return();
}

int RenderGetScreenResolution(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    int width = 0, height = 0;
    RenderDevice::GetResolution(width, height);
    ScriptManager::PushVector2(L, Vector2(float(width), float(height)));
    return frame.Return();
}

int RenderGetAspectRatio(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, RenderDevice::GetAspectRatio());
    return frame.Return();
}

// The ratio sizes the letterbox once the aspect is forced: one that is not
// above 0 would make a picture of no or negative size.
int RenderSetAspectRatio(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetAspectRatio", 1);
    const float ratio = frame.Number(1);
    frame.Clear();
    if (!given)
        return frame.Return();
    if (ratio > 0.0f)
        RenderDevice::SetAspectRatio(ratio);
    else
        ScriptConsoleWrite(0, "ScriptError", "RenderSetAspectRatio: the ratio must be above 0.\n");
    return frame.Return();
}

// Kept for scripts to read back; nothing else uses it. A gamma of 0 or
// below, or far beyond any display's, is no setting: it changes nothing.
int RenderSetGamma(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetGamma", 1);
    const float gamma = frame.Number(1);
    frame.Clear();
    if (!given)
        return frame.Return();
    if (gamma > 0.0f && gamma <= kLargestGamma)
        RenderDevice::SetGamma(gamma);
    else
        ScriptConsoleWrite(0, "ScriptError",
                           String::Format("RenderSetGamma: %g is out of range (above 0, at most %g); the gamma stays "
                                          "%g.\n",
                                          double(gamma), double(kLargestGamma), double(RenderDevice::GetGamma())));
    return frame.Return();
}

int RenderGetGamma(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnumber(L, RenderDevice::GetGamma());
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupRender);
}

ScriptBindingEntry sRenderSetScreenSize(Group(), &RenderSetScreenSize, "RenderSetScreenSize");
ScriptBindingEntry sTestResolution(Group(), &TestResolution, "TestResolution");
ScriptBindingEntry sRenderGetDisplayResolutions(Group(), &RenderGetDisplayResolutions, "RenderGetDisplayResolutions");
ScriptBindingEntry sRenderForce_16_by_9_AspectRatio(Group(), &RenderForce_16_by_9_AspectRatio,
                                                    "RenderForce_16_by_9_AspectRatio");
ScriptBindingEntry sRenderGetScreenResolution(Group(), &RenderGetScreenResolution, "RenderGetScreenResolution");
ScriptBindingEntry sRenderGetAspectRatio(Group(), &RenderGetAspectRatio, "RenderGetAspectRatio");
ScriptBindingEntry sRenderSetAspectRatio(Group(), &RenderSetAspectRatio, "RenderSetAspectRatio");
ScriptBindingEntry sRenderSetGamma(Group(), &RenderSetGamma, "RenderSetGamma");
ScriptBindingEntry sRenderGetGamma(Group(), &RenderGetGamma, "RenderGetGamma");

} // namespace
