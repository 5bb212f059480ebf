// Script functions over the hardware exits and the engine flag word: the
// reset request a game makes to restart itself, the reset code the next
// start-up sees, the user bits that outlive a restart, and the suspension of
// every exit while a script needs it.

#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/GameEngine.h"
#include "shell/HardwareExit.h"

namespace {

using HardwareExit = GameEngine::HardwareExit;

int SuspendSystemExits(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool suspend = frame.Bool(1);
    frame.Clear();
    for (int kind = HardwareExit::eReset; kind < HardwareExit::eKindCount; ++kind) {
        if (HardwareExit* exit = HardwareExit::Get(HardwareExit::Kind(kind)))
            exit->Enable(!suspend);
    }
    return frame.Return();
}

// The code 2 a hardware reset leaves for the start-up that follows it.
constexpr uint32_t kResetCodeHardware = 0x20;
constexpr uint32_t kResetCodeOther = 0x40;

int ResetSystemHardware(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    GameEngine::SetResettingHardware(true);
    GameEngine::SetResetCode(kResetCodeHardware, true);
    if (HardwareExit* reset = HardwareExit::Get(HardwareExit::eReset))
        reset->Request();
    GameEngine::SetResettingHardware(false);
    return frame.Return();
}

int GetResetCode(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    const uint32_t flags = GameEngine::GetResetFlags();
    int code = 1;
    if (flags & kResetCodeHardware)
        code = 2;
    else if (flags & kResetCodeOther)
        code = 3;
    lua_pushnumber(L, code);
    return frame.Return();
}

int SetResetUserBit(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int bit = frame.StoredInt(1);
    const bool on = frame.Bool(2);
    frame.Clear();
    if (!frame.Refused())
        GameEngine::SetResetUserBit(bit, on);
    return frame.Return();
}

int GetResetUserBit(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int bit = frame.Int(1);
    frame.Clear();
    lua_pushboolean(L, GameEngine::GetResetUserBit(bit));
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupEngine);
}

ScriptBindingEntry sSuspendSystemExits(Group(), &SuspendSystemExits, "SuspendSystemExits");
ScriptBindingEntry sResetSystemHardware(Group(), &ResetSystemHardware, "ResetSystemHardware");
ScriptBindingEntry sGetResetCode(Group(), &GetResetCode, "GetResetCode");
ScriptBindingEntry sSetResetUserBit(Group(), &SetResetUserBit, "SetResetUserBit");
ScriptBindingEntry sGetResetUserBit(Group(), &GetResetUserBit, "GetResetUserBit");

} // namespace
