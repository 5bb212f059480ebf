// The render group's quality settings: the effect quality level scripts
// choose and the shadows they turn on, off or down.

#include "lua.h"
#include "render/device/RenderDevice.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/render/RenderArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

int RenderSetCurQualityLevel(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetCurQualityLevel", 1);
    const int level = frame.Int(1);
    frame.Clear();
    if (!given)
        return frame.Return();
    RenderDevice::SetCurQualityLevel(level);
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

ScriptBindingEntry sRenderSetCurQualityLevel(Group(), &RenderSetCurQualityLevel, "RenderSetCurQualityLevel");
ScriptBindingEntry sRenderSetFXShadowsRenderingQuality(Group(), &RenderSetFXShadowsRenderingQuality,
                                                       "RenderSetFXShadowsRenderingQuality");

} // namespace
