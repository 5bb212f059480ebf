// The render group's after effects and shaders: the after effects switched
// as a whole, an agent's part in the selection dimming, and effect variants
// made ahead of their first draw.

#include <cstdint>
#include <vector>

#include "core/text/String.h"
#include "lua.h"
#include "meta/MetaScalarOperations.h"
#include "render/aftereffects/AfterEffect.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "resource/Handle.h"
#include "scene/agents/Agent.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/render/RenderArguments.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Silent for a missing agent or one without the module, which is not made.
int RenderSetAgentSelectableAE(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    const bool selectable = frame.Bool(2);
    frame.Clear();
    if (agent)
        if (AfterEffect* module = AfterEffect::GetFor(*agent))
            module->SetSelectable(selectable);
    return frame.Return();
}

int RenderSetSelectDimAmountAE(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool given = RenderNumbersGiven(frame, "RenderSetSelectDimAmountAE", 1);
    const float amount = frame.Number(1);
    frame.Clear();
    if (given)
        RenderDevice::SetSelectDimAmount(amount);
    return frame.Return();
}

int RenderAfterEffectsOnOff(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool on = frame.Bool(1);
    frame.Clear();
    RenderDevice::SetAfterEffectsEnabled(on);
    return frame.Return();
}

// A compiled effect by name, then its variant for each further argument's
// feature mask, read as an int reads from text; an argument without a text
// form counts as mask 0.
int RenderPreloadShader(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Z6EffectBinary> binary = GetHandleFromLuaArg<Z6EffectBinary>(L, 1);
    std::vector<uint32_t> masks;
    for (int index = 2; frame.Has(index); ++index)
        masks.push_back(uint32_t(ParseCInt(frame.Text(index).c_str())));
    frame.Clear();
    if (Z6EffectBinary* loaded = binary.GetObject())
        for (uint32_t mask : masks)
            RenderDevice::PreloadShader(loaded, mask);
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupRender);
}

// Nothing to emulate on this platform.
ScriptBindingEntry sRenderSetIphoneEmulation(Group(), &ScriptFunctionDoingNothing, "RenderSetIphoneEmulation");
ScriptBindingEntry sResetShaderEmulation(Group(), &ScriptFunctionDoingNothing, "ResetShaderEmulation");
ScriptBindingEntry sRenderSetAgentSelectableAE(Group(), &RenderSetAgentSelectableAE, "RenderSetAgentSelectableAE");
ScriptBindingEntry sRenderSetSelectDimAmountAE(Group(), &RenderSetSelectDimAmountAE, "RenderSetSelectDimAmountAE");
ScriptBindingEntry sRenderAfterEffectsOnOff(Group(), &RenderAfterEffectsOnOff, "RenderAfterEffectsOnOff");
ScriptBindingEntry sRenderPreloadShader(Group(), &RenderPreloadShader, "RenderPreloadShader");

} // namespace
