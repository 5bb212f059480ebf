// The render group's quality settings: full-screen anti-aliasing, the render
// quality level that chooses the effect tier, and the shadows scripts turn on,
// off or down.

#include <algorithm>
#include <cmath>

#include "lua.h"
#include "render/device/RenderDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/render/RenderArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

constexpr int kQualityLevelBound = 99;

// Read by nothing else; kept for scripts that set it.
bool gbUseLightsRadiusForDistances = false;

// The multisample quality levels the device was made with; 0 when off.
int RenderGetQualityLevel(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushinteger(L, RenderDevice::State().mMultisampleQuality);
    return frame.Return();
}

// Stored as the anti-aliasing preference; the device's next reset applies it.
int RenderSetQualityLevel(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetQualityLevel", 1);
    const int level = frame.Int(1);
    frame.Clear();
    if (given)
        RenderDevice::SetQualityLevel(level);
    return frame.Return();
}

// Three render quality levels for each shader generation the adapter has.
int RenderGetQualityLevels(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    const int count = 3 * std::clamp(RenderDevice::State().mPixelShaderLevel, 0, 3);
    lua_createtable(L, count, 0);
    for (int level = 1; level <= count; ++level) {
        lua_pushinteger(L, level);
        lua_rawseti(L, -2, level);
    }
    return frame.Return();
}

int RenderGetCurQualityLevel(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushinteger(L, RenderDevice::State().mCurQualityLevel);
    return frame.Return();
}

int RenderUseLightsRadiusForDistances(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool use = frame.Bool(1);
    frame.Clear();
    gbUseLightsRadiusForDistances = use;
    return frame.Return();
}

// Levels other than those the engine names (1 to 9) choose the lowest tier,
// but a level of more than two digits is no setting: it changes nothing.
int RenderSetCurQualityLevel(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetCurQualityLevel", 1);
    const float asked = frame.Number(1);
    frame.Clear();
    if (!given)
        return frame.Return();
    if (!(std::fabs(asked) < float(kQualityLevelBound + 1))) {
        ScriptConsoleWrite(0, "ScriptError",
                           String::Format("RenderSetCurQualityLevel: %g is no quality level (%d to %d); the level "
                                          "stays %d.\n",
                                          double(asked), -kQualityLevelBound, kQualityLevelBound,
                                          RenderDevice::State().mCurQualityLevel));
        return frame.Return();
    }
    RenderDevice::SetCurQualityLevel(int(asked));
    lua_pushboolean(L, 1);
    return frame.Return();
}

int RenderSetFXShadowsRenderingQuality(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetFXShadowsRenderingQuality", 1);
    const int quality = frame.Int(1);
    frame.Clear();
    if (given)
        RenderDevice::SetFXShadowsQuality(quality);
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupRender);
}

ScriptBindingEntry sRenderGetQualityLevel(Group(), &RenderGetQualityLevel, "RenderGetQualityLevel");
ScriptBindingEntry sRenderSetQualityLevel(Group(), &RenderSetQualityLevel, "RenderSetQualityLevel");
ScriptBindingEntry sRenderGetQualityLevels(Group(), &RenderGetQualityLevels, "RenderGetQualityLevels");
ScriptBindingEntry sRenderGetCurQualityLevel(Group(), &RenderGetCurQualityLevel, "RenderGetCurQualityLevel");
ScriptBindingEntry sRenderUseLightsRadiusForDistances(Group(), &RenderUseLightsRadiusForDistances,
                                                      "RenderUseLightsRadiusForDistances");
ScriptBindingEntry sRenderSetCurQualityLevel(Group(), &RenderSetCurQualityLevel, "RenderSetCurQualityLevel");
// Cartoon outlines have one quality on this platform; the value is ignored.
ScriptBindingEntry sRenderSetFXToonRenderingQuality(Group(), &ScriptFunctionDoingNothing,
                                                    "RenderSetFXToonRenderingQuality");
ScriptBindingEntry sRenderSetFXShadowsRenderingQuality(Group(), &RenderSetFXShadowsRenderingQuality,
                                                       "RenderSetFXShadowsRenderingQuality");

} // namespace
