// The render group's display settings: the screen size and the modes the
// display offers, the forced 16:9 picture and its aspect, and the gamma value
// scripts keep.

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

// Takes effect at the device's next reset, which keeps the sizes within
// what the device can make.
int RenderSetScreenSize(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetScreenSize", 2);
    const Vector2 size(float(frame.Int(1)), float(frame.Int(2)));
    frame.Clear();
    if (given && GameWindow::GetInstance()) {
        RenderDevice::SetWindowSize(size);
        RenderDevice::SetScreenSize(size);
    }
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

// Kept for scripts to read back; nothing else uses it.
int RenderSetGamma(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetGamma", 1);
    const float gamma = frame.Number(1);
    frame.Clear();
    if (given)
        RenderDevice::SetGamma(gamma);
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
